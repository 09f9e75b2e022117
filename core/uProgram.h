#pragma once
// The program's life in explicit steps: the one-time initialisation of the code modules, the
// start-up (head data module, console, main window, app modules), and the shut-down.

#include <functional>

// Steps that belong to libraries above the core, handed in by the program block.
struct TCodeModuleSteps {
  std::function<void()> InitPdfium;          // after the bus
  std::function<void()> LoadOcrLibraries;    // Leptonica, then Tesseract
  std::function<void()> RegisterModules;     // after the factory exists
  std::function<void()> InstallOperations;   // right after the head data module is created
  std::function<void()> UnloadOcrLibraries;  // Tesseract, then Leptonica
  std::function<void()> DonePdfium;          // before the bus goes
};

// Creates the bus, runs the steps' initialisations, the dictionaries, the factory.
void InitCodeModules(const TCodeModuleSteps& steps);
// The reverse: factory, dictionaries, OCR libraries, PDF library, bus.
void DoneCodeModules(const TCodeModuleSteps& steps);
// Creates the head data module and the console, which creates the main window and the modules:
// StartHeadDataModule, then StartConsole.
void StartUp(const TCodeModuleSteps& steps = TCodeModuleSteps());
// Creates the head data module and installs the steps' operations.
void StartHeadDataModule(const TCodeModuleSteps& steps);
// Creates the console, which creates the main window and the modules.
void StartConsole();
// Frees everything the application object owns, the last created first.
void FreeApplicationObjects();
