/* A PDF library with only the first two of the entry points that the binding requires. */
void FPDF_InitLibrary(void) {}
void FPDF_DestroyLibrary(void) {}
