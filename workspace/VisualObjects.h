#pragma once
// Visual objects: editable shapes on a page view, kept in millimetres of the page. The container
// that owns an object paints it and drives every edit by sending it numbered messages; an object
// never sees a mouse event and is never a window of its own.

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "uMMPoint.h"

class ICoordConvert;
class TLogicalCanvas;

// Hit codes: the family is the code AND 0xFFFF0000, the index the code AND 0xFFFF.
constexpr uint32_t HT_EDGE = 0x20000000;    // + edge: 0 left, 1 top, 2 right, 3 bottom
constexpr uint32_t HT_CORNER = 0x40000000;  // + corner: 0 top-left, 1 top-right, 2 bottom-right,
                                            //   3 bottom-left
constexpr uint32_t HT_INSIDE = 0x80000000;  // strictly inside
constexpr uint32_t HT_FAMILY_MASK = 0xFFFF0000;
constexpr uint32_t HT_INDEX_MASK = 0xFFFF;

// Message numbers. Pointers in WParam and LParam point to the sender's variables for the
// duration of the call.
enum : uint32_t {
  VOM_BEGIN_DRAG = 1,         // WParam hit code, LParam page point
  VOM_END_DRAG = 2,           //
  VOM_DRAG_TO = 3,            // LParam page point
  VOM_MOVE_CORNER = 4,        // WParam corner index, LParam page point
  VOM_MOVE_EDGE = 5,          // WParam edge index, LParam page point
  VOM_OFFSET = 6,             // WParam points to dX, LParam to dY (long double, mm)
  VOM_HIT_TEST = 7,           // WParam the container's ICoordConvert, LParam a THitTestRequest
  VOM_CURSOR_KIND = 8,        // LParam the hit code itself
  VOM_CREATE_CLICK = 9,       // LParam page point; Result 1 = another click is needed
  VOM_CREATE_MOVE = 10,       // LParam page point
  VOM_CANCEL_CREATE = 11,     //
  VOM_DOUBLE_CLICK = 12,      // WParam hit code, LParam page point
  VOM_SET_FIRST_VERTEX = 14,  // LParam page point
};

// The message record: number, two parameters and the result (read as a 32-bit signed value).
struct TVOMessage {
  uint32_t Msg = 0;
  uint64_t WParam = 0;
  uint64_t LParam = 0;
  uint64_t Result = 0;
};

// A mouse position in client pixels with the hit tolerance in pixels.
struct THitTestRequest {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Tolerance = 0;
};

// A parameter that points to one of the sender's variables.
template <class T>
uint64_t PtrParam(T* p) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

class TBaseVisualObject : public QObject {
  Q_OBJECT
 public:
  // An object is created with its container as owner.
  explicit TBaseVisualObject(QObject* owner);
  ~TBaseVisualObject() override;

  virtual int32_t CornerCount() const = 0;
  // The corner by index; any other index leaves Corner unchanged.
  virtual void GetCorner(int32_t Index, TMMPoint& Corner) const = 0;
  virtual void MoveCorner(int32_t Index, const TMMPoint& Point) = 0;
  // Paints through the logical canvas in its current pen; with ShowHandles a handle square at
  // every corner.
  virtual void Draw(TLogicalCanvas& Canvas, bool ShowHandles);

  void AddVertex(const TMMPoint& Point);
  TMMPoint GetVertex(int32_t Index) const;
  int32_t VertexCount() const { return static_cast<int32_t>(Vertices.size()); }
  void SetVertex(int32_t Index, const TMMPoint& Point);
  void BeginUpdate() { ++UpdateCount; }
  void EndUpdate();
  // Fires OnChange when it is set and no update is open.
  void Changed();

  // Builds the message record, dispatches it and answers its Result as a 32-bit signed value.
  int32_t SendObjectMessage(uint32_t Msg, uint64_t WParam, uint64_t LParam);

  std::vector<TMMPoint> Vertices;
  std::function<void(TBaseVisualObject* Sender)> OnChange;
  int32_t UpdateCount = 0;
  bool Dragging = false;
  uint32_t DragHitCode = 0;
  TMMPoint LastPoint;

 protected:
  // Handles a message by its number; a number without a handler is ignored.
  virtual void Dispatch(TVOMessage& Message);
};

// A rectangle: vertex 0 top-left (X0, Y0), vertex 1 bottom-right (X1, Y1).
class TRectVisualObject : public TBaseVisualObject {
  Q_OBJECT
 public:
  explicit TRectVisualObject(QObject* owner);

  int32_t CornerCount() const override { return 4; }
  void GetCorner(int32_t Index, TMMPoint& Corner) const override;
  // Keeps X1 - X0 and Y1 - Y0 at least MinSize.
  void MoveCorner(int32_t Index, const TMMPoint& Point) override;

  bool Creating = false;
  int32_t ClickCount = 0;
  int32_t MinSize = 10;  // millimetres

 protected:
  void Dispatch(TVOMessage& Message) override;

 private:
  uint32_t HitTest(const ICoordConvert& Converter, const THitTestRequest& Request) const;
};

// Makes a new object of one class with its owner: the class reference of the container.
using TVisualObjectClass = std::function<TBaseVisualObject*(QObject* Owner)>;

template <class T>
TVisualObjectClass VisualObjectClass() {
  return [](QObject* owner) -> TBaseVisualObject* { return new T(owner); };
}
