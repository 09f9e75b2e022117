#pragma once
// The command bus: one synchronous broadcast of small command objects to every registered app
// module, in registration order. A module tests the command's class and ignores the others.

#include <cstdint>
#include <memory>
#include <vector>

class TAppModule;

class TCustomCommand {
 public:
  virtual ~TCustomCommand() = default;
};

#define SKALO_COMMAND(Name) \
  class Name : public TCustomCommand {}

SKALO_COMMAND(TChangeLanguage);
SKALO_COMMAND(TImageViewer_ShowCurImage);
SKALO_COMMAND(TFooterWindow_Refresh);
SKALO_COMMAND(TImageen_AppendImage);
SKALO_COMMAND(TSelectItemGlobalCounter);
SKALO_COMMAND(TImageen_AppendImageAssembly);
SKALO_COMMAND(TSelectItemGlobalCounterAssembly);
SKALO_COMMAND(TImageGalleryCountSelectImage);
SKALO_COMMAND(TImageen_ClearImageGalery);
SKALO_COMMAND(TImageen_ClearImageAssembly);
SKALO_COMMAND(TImageGallery_RefreImage);
SKALO_COMMAND(THideImageTools);
SKALO_COMMAND(TShowImageTools);
SKALO_COMMAND(TImageen_VK_UP);
SKALO_COMMAND(TImageen_VK_DOWN);
SKALO_COMMAND(TAssemblyOptionAssemblyShow);
SKALO_COMMAND(TAssemblyOptionOCRShow);

#undef SKALO_COMMAND

// The one command with data: the quarter-turn angle, 90 (left) or 270 (right).
class TImageViewer_Rotate : public TCustomCommand {
 public:
  explicit TImageViewer_Rotate(int32_t angle = 0) : Angle(angle) {}
  int32_t Angle;
};

template <class T>
bool IsCommand(const TCustomCommand* cmd) {
  return dynamic_cast<const T*>(cmd) != nullptr;
}

class TMediator {
 public:
  // Hands the command to every registered module in order and frees it, also when a receiver
  // throws; the exception then goes back to the sender and the later modules are not called.
  void Broadcast(std::unique_ptr<TCustomCommand> cmd);
  void Register(TAppModule* module);
  int ModuleCount() const { return static_cast<int>(FModules.size()); }
  TAppModule* Module(int index) const { return FModules.at(index); }

 private:
  std::vector<TAppModule*> FModules;  // not owned
};

// The one bus of the program; exists from the first to the last step of the program block.
extern TMediator* Mediator;

void CreateMediator();
void FreeMediator();

// Broadcasts a new command of class T on the bus; does nothing when the bus no longer exists.
template <class T, class... Args>
void Broadcast(Args&&... args) {
  if (Mediator) Mediator->Broadcast(std::make_unique<T>(std::forward<Args>(args)...));
}
