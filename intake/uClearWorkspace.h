#pragma once
// Clearing the workspace: every page record and result record, the gallery's two lists with
// their thumbnails, and the files of the four work folders.

// Does nothing while mdImages has never been opened. With ask, clears only when the user
// answers Yes to "msgClearImageGallerey"; No or closing the box clears nothing. True when the
// workspace was cleared (and the views were told to redraw).
bool ClearWorkspace(bool ask);
