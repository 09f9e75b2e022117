#include "uIntakeOperations.h"

#include "dmHead.h"
#include "uClearWorkspace.h"

void InstallIntakeOperations() {
  if (!DataModHead || !DataModHead->WorkValue) return;
  DataModHead->WorkValue->Operations.ClearWorkspace = [] { ClearWorkspace(true); };
}
