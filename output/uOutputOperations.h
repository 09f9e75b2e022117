#pragma once
// Installs the writers of the output in the work value of the head data module: the PDF and RTF
// export, the image, TIFF and text saving, and the save-as dialog's pixel-mode rule. The program
// block calls this right after the head data module is created.

void InstallOutputOperations();
