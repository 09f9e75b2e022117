/*
 * Tests the command bus and guarded slots. TMediator::Broadcast is handed each command as a
 * unique_ptr and passes it to every registered module in order; a live-object counter shows the
 * command is freed whether or not any module handled it or threw. TRecorder modules log what they
 * receive into a shared list, so each test compares that list with the expected order. A final
 * test routes exceptions from Guarded slots and timers to the TRecordingDialogs error list.
 */
#include <gtest/gtest.h>

#include "TestEnv.h"

#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "TestDialogs.h"
#include "uApplication.h"
#include "uErrors.h"

#include "uAppModule.h"
#include "uCommands.h"

namespace {

// Number of TCountedCommand objects alive; every test expects 0 after a broadcast, proving the bus
// destroyed the command it was given.
int LiveCommands = 0;

class TCountedCommand : public TCustomCommand {
 public:
  TCountedCommand() { ++LiveCommands; }
  ~TCountedCommand() override { --LiveCommands; }
};

class TRecorder : public TAppModule {
 public:
  TRecorder(QString name, QStringList* log, bool throws = false)
      : TAppModule(nullptr), FName(std::move(name)), FLog(log), FThrows(throws) {}
  QString ModuleName() const override { return FName; }
  void HandleCommand(TCustomCommand* cmd) override {
    // The name is logged before any throw, so the log shows which receivers the command reached.
    if (IsCommand<TImageViewer_ShowCurImage>(cmd) || IsCommand<TCountedCommand>(cmd))
      *FLog << FName;
    if (auto* r = dynamic_cast<TImageViewer_Rotate*>(cmd))
      *FLog << FName + QString::number(r->Angle);
    if (FThrows) throw std::runtime_error("receiver failed");
  }

 private:
  QString FName;
  QStringList* FLog;
  bool FThrows;
};

// Overrides no HandleCommand, so it only shows that a module with the base handler can sit in the
// list without disturbing the others.
class TSilent : public TAppModule {
 public:
  TSilent() : TAppModule(nullptr) {}
  QString ModuleName() const override { return "Silent"; }
};

}  // namespace

TEST(CommandBus, BroadcastReachesModulesInRegistrationOrderAndFreesTheCommand) {
  TMediator bus;
  QStringList log;
  TRecorder gallery("gallery", &log), viewer("viewer", &log), footer("footer", &log);
  TSilent options;
  for (TAppModule* m : std::initializer_list<TAppModule*>{&gallery, &viewer, &footer, &options})
    bus.Register(m);

  bus.Broadcast(std::make_unique<TCountedCommand>());
  EXPECT_EQ(log, QStringList({"gallery", "viewer", "footer"}));
  EXPECT_EQ(LiveCommands, 0);

  log.clear();
  bus.Broadcast(std::make_unique<TImageViewer_Rotate>(270));
  EXPECT_EQ(log, QStringList({"gallery270", "viewer270", "footer270"}));

  log.clear();
  bus.Broadcast(std::make_unique<TChangeLanguage>());  // handled by none of them
  EXPECT_TRUE(log.isEmpty());
}

TEST(CommandBus, BroadcastWithoutModulesDoesNothingAndFreesTheCommand) {
  TMediator bus;
  bus.Broadcast(std::make_unique<TCountedCommand>());
  EXPECT_EQ(LiveCommands, 0);

  // The global helper is harmless when the bus is gone.
  TMediator* saved = Mediator;
  // The global is cleared so the helper meets a missing bus; it is put back so later tests still
  // find their own bus.
  Mediator = nullptr;
  Broadcast<TImageViewer_ShowCurImage>();
  Mediator = saved;
}

TEST(CommandBus, ReceiverExceptionStopsTheBroadcastAndStillFreesTheCommand) {
  TMediator bus;
  QStringList log;
  TRecorder first("first", &log, /*throws=*/true), second("second", &log);
  bus.Register(&first);
  bus.Register(&second);
  // The first receiver logs and then throws, so the second never runs, yet the command is still
  // destroyed.
  EXPECT_THROW(bus.Broadcast(std::make_unique<TCountedCommand>()), std::runtime_error);
  EXPECT_EQ(log, QStringList({"first"}));
  EXPECT_EQ(LiveCommands, 0);
}

// An exception thrown by a slot reaches the standard error dialog, not Qt's frames; the signal's
// other receivers and the program go on.
TEST(GuardedSlot, ShowsTheErrorAndTheProgramGoesOn) {
  TRecordingDialogs dialogs;
  QPushButton button;
  int after = 0;
  QObject::connect(&button, &QPushButton::clicked, &button,
                   Guarded([] { throw ESkaloError("EInOutError", "disk full"); }));
  QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&](bool) { ++after; }));
  QTimer::singleShot(0, &button, Guarded([] { throw std::runtime_error("timer"); }));
  QTimer::singleShot(0, &button, Guarded([] { throw 42; }));
  button.click();
  // The wait lets the two zero-delay timers fire between the clicks, which puts "timer" and
  // "Unknown error" (from the thrown int) between the two "disk full" entries.
  QTest::qWait(20);
  button.click();
  EXPECT_EQ(dialogs.Errors, QStringList({"disk full", "timer", "Unknown error", "disk full"}));
  EXPECT_EQ(after, 2);
}
