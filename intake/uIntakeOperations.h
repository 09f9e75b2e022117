#pragma once
// Installs the intake's operations in the work value of the head data module (the program block
// calls this right after the head data module is created).

void InstallIntakeOperations();
