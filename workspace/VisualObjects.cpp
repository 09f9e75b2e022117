/*
 * Implements the shapes' behaviour as a message handler. The container calls SendObjectMessage
 * with a number and two 64-bit parameters, and Dispatch decodes pointers from them. A drag is
 * turned into corner, edge or offset messages that go back through the same virtual Dispatch, so a
 * subclass sees them too. The rectangle keeps its geometry in two vertices and derives its four
 * corners from them. Every vertex write goes through SetVertex, which fires OnChange unless
 * BeginUpdate has opened a batch; hit testing works in client pixels through the container's
 * ICoordConvert while geometry stays in millimetres.
 */
#include "VisualObjects.h"

#include <cstdlib>

#include "CustomTypes.h"
#include "VisualContainer.h"

namespace {

// a when a < limit, else limit (an unordered comparison gives limit).
long double AtMost(long double a, long double limit) {
  return a < limit ? a : limit;
}
// a when a > limit, else limit.
long double AtLeast(long double a, long double limit) {
  return a > limit ? a : limit;
}

// A zero parameter gives a null pointer, which every handler here checks before reading the point.
const TMMPoint* PointParam(uint64_t param) {
  return reinterpret_cast<const TMMPoint*>(static_cast<uintptr_t>(param));
}

// The difference is taken in 64 bits, so two int32_t pixel values far apart cannot overflow it.
bool Near(int64_t a, int64_t b, int64_t tolerance) {
  return std::llabs(a - b) <= tolerance;
}
// Strict at both ends, so a value exactly on a boundary is not between; the corner and edge tests
// in HitTest catch such points first.
bool Between(int64_t low, int64_t v, int64_t high) {
  return low < v && v < high;
}

// Left and right edges share kind 2, top and bottom share kind 3, and corners get 4 plus their
// index, so HT_CORNER + 2 gives 6. Any other code, including 0 for a miss, gives 0.
int32_t CursorKind(uint32_t hitCode) {
  switch (hitCode) {
    case HT_INSIDE:
      return 1;
    case HT_EDGE + 0:
    case HT_EDGE + 2:
      return 2;
    case HT_EDGE + 1:
    case HT_EDGE + 3:
      return 3;
    case HT_CORNER + 0:
    case HT_CORNER + 1:
    case HT_CORNER + 2:
    case HT_CORNER + 3:
      return 4 + int32_t(hitCode & HT_INDEX_MASK);
    default:
      return 0;
  }
}

}  // namespace

// ---- TBaseVisualObject ------------------------------------------------------------------------

TBaseVisualObject::TBaseVisualObject(QObject* owner) : QObject(owner) {}

TBaseVisualObject::~TBaseVisualObject() = default;

// The base paints only the handles, one per corner as GetCorner reports it; with ShowHandles false
// it paints nothing.
void TBaseVisualObject::Draw(TLogicalCanvas& Canvas, bool ShowHandles) {
  if (!ShowHandles) return;
  for (int32_t i = 0; i < CornerCount(); ++i) {
    TMMPoint c;
    GetCorner(i, c);
    Canvas.VertexHandle(c.X, c.Y);
  }
}

void TBaseVisualObject::AddVertex(const TMMPoint& Point) {
  Vertices.push_back(Point);
  Changed();
}

// An index out of range answers a default-constructed point instead of failing.
TMMPoint TBaseVisualObject::GetVertex(int32_t Index) const {
  if (Index < 0 || Index >= VertexCount()) return {};
  return Vertices[size_t(Index)];
}

void TBaseVisualObject::SetVertex(int32_t Index, const TMMPoint& Point) {
  if (Index < 0 || Index >= VertexCount()) return;
  Vertices[size_t(Index)] = Point;
  Changed();
}

// A call with no open update leaves the count at 0 and still fires Changed, so the closing call of
// a batch always reports once.
void TBaseVisualObject::EndUpdate() {
  if (UpdateCount > 0) --UpdateCount;
  if (UpdateCount == 0) Changed();
}

// While an update is open a change is dropped, not queued; the single Changed from EndUpdate at
// zero stands for all of them.
void TBaseVisualObject::Changed() {
  if (OnChange && UpdateCount == 0) OnChange(this);
}

int32_t TBaseVisualObject::SendObjectMessage(uint32_t Msg, uint64_t WParam, uint64_t LParam) {
  TVOMessage message{Msg, WParam, LParam, 0};
  Dispatch(message);
  // Only the low 32 bits survive, so a Result of 0xFFFFFFFF comes back as -1.
  return static_cast<int32_t>(static_cast<uint32_t>(message.Result));
}

void TBaseVisualObject::Dispatch(TVOMessage& Message) {
  const TMMPoint* p = PointParam(Message.LParam);
  switch (Message.Msg) {
    case VOM_BEGIN_DRAG:
      Dragging = true;
      DragHitCode = static_cast<uint32_t>(Message.WParam);
      if (p) LastPoint = *p;
      break;
    case VOM_END_DRAG:
      Dragging = false;
      break;
    case VOM_DRAG_TO: {
      if (!Dragging || !p) break;
      // An edge or corner drag forwards the whole point and lets the object decide which
      // coordinate to keep; HT_INSIDE belongs to neither family and is matched whole below.
      const uint32_t family = DragHitCode & HT_FAMILY_MASK;
      const uint64_t index = DragHitCode & HT_INDEX_MASK;
      TMMPoint point = *p;
      if (family == HT_EDGE) {
        SendObjectMessage(VOM_MOVE_EDGE, index, PtrParam(&point));
      } else if (family == HT_CORNER) {
        SendObjectMessage(VOM_MOVE_CORNER, index, PtrParam(&point));
      } else if (DragHitCode == HT_INSIDE) {
        // The offset is taken from the previous drag point, not the start, and LastPoint moves on,
        // so each step moves by its own increment: from (10, 10) to (13, 8) gives dX 3 and dY -2.
        long double dX = point.X - LastPoint.X;
        long double dY = point.Y - LastPoint.Y;
        LastPoint = point;
        SendObjectMessage(VOM_OFFSET, PtrParam(&dX), PtrParam(&dY));
      }
      break;
    }
    case VOM_MOVE_CORNER:
      if (p) MoveCorner(static_cast<int32_t>(Message.WParam), *p);
      break;
    case VOM_OFFSET: {
      const auto* dX = reinterpret_cast<const long double*>(static_cast<uintptr_t>(Message.WParam));
      const auto* dY = reinterpret_cast<const long double*>(static_cast<uintptr_t>(Message.LParam));
      if (!dX || !dY) break;
      // The batch turns one notification per vertex into a single OnChange at the end; the catch
      // closes the batch before rethrowing so UpdateCount does not stay raised.
      BeginUpdate();
      try {
        for (int32_t i = 0; i < VertexCount(); ++i) {
          const TMMPoint v = Vertices[size_t(i)];
          SetVertex(i, {v.X + *dX, v.Y + *dY});
        }
      } catch (...) {
        EndUpdate();
        throw;
      }
      EndUpdate();
      break;
    }
    case VOM_SET_FIRST_VERTEX:
      if (p) SetVertex(0, *p);
      break;
    default:
      break;
  }
}

// ---- TRectVisualObject ------------------------------------------------------------------------

TRectVisualObject::TRectVisualObject(QObject* owner) : TBaseVisualObject(owner) {
  // Both vertices must exist before anything else, because GetCorner and MoveCorner index
  // Vertices[0] and [1] unchecked. OnChange is not set yet, so these calls notify nobody.
  AddVertex({0, 0});
  AddVertex({0, 0});
  MinSize = 10;
}

void TRectVisualObject::GetCorner(int32_t Index, TMMPoint& Corner) const {
  const TMMPoint& a = Vertices[0];
  const TMMPoint& b = Vertices[1];
  switch (Index) {
    case 0:
      Corner = a;
      break;
    case 1:
      Corner = {b.X, a.Y};
      break;
    case 2:
      Corner = b;
      break;
    case 3:
      Corner = {a.X, b.Y};
      break;
    default:
      break;
  }
}

// Each corner moves only the vertex coordinates it owns and clamps them against the opposite
// vertex: with vertex 1 at (100, 50) and MinSize 10, moving corner 0 to (95, 20) gives (90, 20).
// Corners 1 and 3 write both vertices and so fire OnChange twice.
void TRectVisualObject::MoveCorner(int32_t Index, const TMMPoint& Point) {
  const long double m = MinSize;
  // Each step reads the vertices as they are then.
  auto v0 = [this] { return Vertices[0]; };
  auto v1 = [this] { return Vertices[1]; };
  switch (Index) {
    case 0:
      SetVertex(0, {AtMost(Point.X, v1().X - m), AtMost(Point.Y, v1().Y - m)});
      break;
    case 1:
      SetVertex(1, {AtLeast(Point.X, v0().X + m), v1().Y});
      SetVertex(0, {v0().X, AtMost(Point.Y, v1().Y - m)});
      break;
    case 2:
      SetVertex(1, {AtLeast(Point.X, v0().X + m), AtLeast(Point.Y, v0().Y + m)});
      break;
    case 3:
      SetVertex(0, {AtMost(Point.X, v1().X - m), v0().Y});
      SetVertex(1, {v1().X, AtLeast(Point.Y, v0().Y + m)});
      break;
    default:
      break;
  }
}

// Corners are tested before edges and edges before the inside, so a click near a corner grabs the
// corner although it lies near two edges too. With vertices at pixels (100, 100) and (200, 180),
// tolerance 3 and a click at (102, 150), no corner matches and edge 0 does.
uint32_t TRectVisualObject::HitTest(const ICoordConvert& Converter,
                                    const THitTestRequest& Request) const {
  const QPoint a = Converter.LogicalToDevice(Vertices[0].X, Vertices[0].Y);
  const QPoint b = Converter.LogicalToDevice(Vertices[1].X, Vertices[1].Y);
  const int64_t x0 = a.x(), y0 = a.y(), x1 = b.x(), y1 = b.y();
  const int64_t X = Request.X, Y = Request.Y, T = Request.Tolerance;
  if (Near(X, x0, T) && Near(Y, y0, T)) return HT_CORNER + 0;
  if (Near(X, x1, T) && Near(Y, y0, T)) return HT_CORNER + 1;
  if (Near(X, x1, T) && Near(Y, y1, T)) return HT_CORNER + 2;
  if (Near(X, x0, T) && Near(Y, y1, T)) return HT_CORNER + 3;
  if (Near(X, x0, T) && Between(y0, Y, y1)) return HT_EDGE + 0;
  if (Near(Y, y0, T) && Between(x0, X, x1)) return HT_EDGE + 1;
  if (Near(X, x1, T) && Between(y0, Y, y1)) return HT_EDGE + 2;
  if (Near(Y, y1, T) && Between(x0, X, x1)) return HT_EDGE + 3;
  if (Between(x0, X, x1) && Between(y0, Y, y1)) return HT_INSIDE;
  return 0;
}

void TRectVisualObject::Dispatch(TVOMessage& Message) {
  const TMMPoint* p = PointParam(Message.LParam);
  switch (Message.Msg) {
    case VOM_MOVE_EDGE: {
      const uint64_t e = Message.WParam;
      // e is unsigned, so e > 3 also rejects any value that was negative before the cast.
      if (!p || e > 3) break;
      TMMPoint c;
      // Left and top edges move through corner 0, right and bottom through corner 2; only one
      // coordinate of the corner's current position is replaced, so the other axis stays and
      // MinSize still holds.
      GetCorner(e < 2 ? 0 : 2, c);
      if (e == 0 || e == 2)
        c.X = p->X;
      else
        c.Y = p->Y;
      MoveCorner(e < 2 ? 0 : 2, c);
      break;
    }
    case VOM_HIT_TEST: {
      const auto* converter =
          reinterpret_cast<const ICoordConvert*>(static_cast<uintptr_t>(Message.WParam));
      const auto* request =
          reinterpret_cast<const THitTestRequest*>(static_cast<uintptr_t>(Message.LParam));
      Message.Result = (converter && request) ? HitTest(*converter, *request) : 0;
      break;
    }
    case VOM_CURSOR_KIND:
      // The hit code arrives zero-extended: HT_INSIDE is the positive 0x80000000.
      Message.Result = Message.LParam <= 0xFFFFFFFFu
                           ? uint64_t(CursorKind(static_cast<uint32_t>(Message.LParam)))
                           : 0;
      break;
    case VOM_CREATE_CLICK: {
      if (!p) break;
      // A click while not creating starts afresh, so a click after a finished creation begins a
      // new rectangle.
      if (!Creating) {
        Creating = true;
        ClickCount = 0;
      }
      // The first click collapses the rectangle onto the point and answers 1 to ask for another;
      // the second click sets the opposite corner and ends creation with 0.
      if (ClickCount == 0) {
        SetVertex(0, *p);
        SetVertex(1, *p);
        Message.Result = 1;
      } else if (ClickCount == 1) {
        SetVertex(1, *p);
        Creating = false;
        Message.Result = 0;
      }
      ++ClickCount;
      break;
    }
    case VOM_CREATE_MOVE:
      if (!Creating || !p) break;
      if (ClickCount == 0) MoveCorner(0, *p);
      // After the first click ClickCount is 1, so the moving mouse drags corner 2, held at least
      // MinSize right of and below the first point.
      if (ClickCount == 1) MoveCorner(2, *p);
      break;
    case VOM_CANCEL_CREATE:
      Creating = false;
      break;
    default:
      TBaseVisualObject::Dispatch(Message);
      break;
  }
}
