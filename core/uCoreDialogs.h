#pragma once
// Gives the head data module and the main window's start-up the core's own dialogs: the options
// dialog for the Option action and the first-language dialog of the first start.

void InstallCoreDialogs();
