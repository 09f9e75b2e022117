/*
 * Runs the program's set-up and tear-down in a fixed order, calling each step of TCodeModuleSteps
 * only when it is set.
 */
#include "uProgram.h"

#include "dmHead.h"
#include "uAppConsole.h"
#include "uApplication.h"
#include "uCommands.h"
#include "uDictionary.h"
#include "uModuleFactory.h"

void InitCodeModules(const TCodeModuleSteps& steps) {
  CreateMediator();
  if (steps.InitPdfium) steps.InitPdfium();
  if (steps.LoadOcrLibraries) steps.LoadOcrLibraries();
  CreateDictionaries();
  ApplyDialogCaptions();
  CreateModuleFactory();
  if (steps.RegisterModules) steps.RegisterModules();
}

// The reverse of InitCodeModules, so each part is freed while the parts created before it still
// exist.
void DoneCodeModules(const TCodeModuleSteps& steps) {
  FreeModuleFactory();
  FreeDictionaries();
  if (steps.UnloadOcrLibraries) steps.UnloadOcrLibraries();
  if (steps.DonePdfium) steps.DonePdfium();
  FreeMediator();
}

void StartUp(const TCodeModuleSteps& steps) {
  StartHeadDataModule(steps);
  StartConsole();
}

void StartHeadDataModule(const TCodeModuleSteps& steps) {
  auto* head = Application->CreateForm<TDataModHead>();
  // InstallOperations runs only after the head data module's creation handler has run.
  RunCreationHandler([head] { head->DataModuleCreate(); });
  if (steps.InstallOperations) steps.InstallOperations();
}

void StartConsole() {
  auto* console = Application->CreateForm<TAppConsole>();
  RunCreationHandler([console] { console->DataModuleCreate(); });
}

void FreeApplicationObjects() {
  if (Application) Application->FreeComponents();
}
