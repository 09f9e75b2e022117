/*
 * Keeps the bus's modules in registration order; Broadcast hands each the command, and the
 * unique_ptr frees it when Broadcast returns or throws.
 */
#include "uCommands.h"

#include "uAppModule.h"

TMediator* Mediator = nullptr;

void TMediator::Broadcast(std::unique_ptr<TCustomCommand> cmd) {
  const int count = ModuleCount();  // read once: a module added meanwhile gets nothing
  for (int i = 0; i < count; ++i) FModules[i]->HandleCommand(cmd.get());
}

void TMediator::Register(TAppModule* module) { FModules.push_back(module); }

void CreateMediator() {
  if (!Mediator) Mediator = new TMediator;
}

void FreeMediator() {
  delete Mediator;
  Mediator = nullptr;
}
