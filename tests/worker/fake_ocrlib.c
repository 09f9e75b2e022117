/* Stand-ins for the OCR libraries, built in several variants to test the loading at start:
 *   FAKE_LEPTONICA        liblept.so.5 without pixDeskew
 *   FAKE_TESSERACT_V4     libtesseract.so.4 with every name of version 4
 *   FAKE_DROP_LAST        ... but without the last name of the list
 *   (neither)             libtesseract.so.5 with the names of version 5 only
 *   FAKE_UNLOADABLE       a library that the loader refuses (an unresolved symbol)
 * The functions do nothing; only TessVersion and TessBaseAPICreate answer something. */

#define STUB(name)   \
  void* name(void);  \
  void* name(void) { \
    return 0;        \
  }

#if defined(FAKE_UNLOADABLE)
/* This symbol is declared and called but defined nowhere in the library, so the built library
   keeps an unresolved reference. That reference is what this variant relies on to be refused when
   loaded. */
extern void skalo_fake_symbol_that_nobody_defines(void);
/* TessVersion is the only function this variant defines, and its body exists only to reference the
   undefined symbol. */
void TessVersion(void);
void TessVersion(void) {
  skalo_fake_symbol_that_nobody_defines();
}

#elif defined(FAKE_LEPTONICA)
/* In the Leptonica variant all ten functions return a null pointer, and pixDeskew is not among
   them. A loader that looks pixDeskew up by name therefore fails, and the pagereader test expects
   exactly that name in its Leptonica error message. */
STUB(pixRead)
STUB(pixDestroy)
STUB(boxaGetBox)
STUB(boxaGetCount)
STUB(boxDestroy)
STUB(boxaDestroy)
STUB(pixReadMem)
STUB(pixWriteMemPng)
STUB(pixWriteMemBmp)
STUB(lept_free)

#else
static int engine;
const char* TessVersion(void);
const char* TessVersion(void) {
  return FAKE_VERSION;
}
void* TessBaseAPICreate(void);
/* This returns the address of a file-static int, so a caller that checks creation for null sees
   success. The pointer is not a real engine and must never be used as one; every other function
   hands back null. */
void* TessBaseAPICreate(void) {
  return &engine;
}
/* Each STUB declares and then defines a function with no parameters returning a null pointer. Only
   the exported names matter, because a loader resolving them by string finds them whatever their
   real signatures. The two version-4-only names are added with FAKE_TESSERACT_V4, and
   TessChoiceIteratorConfidence, the last name, is left out with FAKE_DROP_LAST; the tess4missing
   test expects that name in its error. */
STUB(TessDeleteText)
STUB(TessDeleteTextArray)
STUB(TessDeleteIntArray)
STUB(TessTextRendererCreate)
STUB(TessHOcrRendererCreate)
STUB(TessHOcrRendererCreate2)
STUB(TessPDFRendererCreate)
STUB(TessUnlvRendererCreate)
STUB(TessBoxTextRendererCreate)
STUB(TessDeleteResultRenderer)
STUB(TessResultRendererInsert)
STUB(TessResultRendererNext)
STUB(TessResultRendererBeginDocument)
STUB(TessResultRendererAddImage)
STUB(TessResultRendererEndDocument)
STUB(TessResultRendererExtention)
STUB(TessResultRendererTitle)
STUB(TessResultRendererImageNum)
STUB(TessBaseAPIDelete)
STUB(TessBaseAPIGetOpenCLDevice)
STUB(TessBaseAPISetInputName)
STUB(TessBaseAPIGetInputName)
STUB(TessBaseAPISetInputImage)
STUB(TessBaseAPIGetInputImage)
STUB(TessBaseAPIGetSourceYResolution)
STUB(TessBaseAPIGetDatapath)
STUB(TessBaseAPISetOutputName)
STUB(TessBaseAPISetVariable)
STUB(TessBaseAPISetDebugVariable)
STUB(TessBaseAPIGetIntVariable)
STUB(TessBaseAPIGetBoolVariable)
STUB(TessBaseAPIGetDoubleVariable)
STUB(TessBaseAPIGetStringVariable)
STUB(TessBaseAPIPrintVariables)
STUB(TessBaseAPIPrintVariablesToFile)
STUB(TessBaseAPIInit1)
STUB(TessBaseAPIInit2)
STUB(TessBaseAPIInit3)
STUB(TessBaseAPIInit4)
STUB(TessBaseAPIGetInitLanguagesAsString)
STUB(TessBaseAPIGetLoadedLanguagesAsVector)
STUB(TessBaseAPIGetAvailableLanguagesAsVector)
STUB(TessBaseAPIInitForAnalysePage)
STUB(TessBaseAPIReadConfigFile)
STUB(TessBaseAPIReadDebugConfigFile)
STUB(TessBaseAPISetPageSegMode)
STUB(TessBaseAPIGetPageSegMode)
STUB(TessBaseAPIRect)
STUB(TessBaseAPIClearAdaptiveClassifier)
STUB(TessBaseAPISetImage)
STUB(TessBaseAPISetImage2)
STUB(TessBaseAPISetSourceResolution)
STUB(TessBaseAPISetRectangle)
STUB(TessBaseAPIGetThresholdedImage)
STUB(TessBaseAPIGetRegions)
STUB(TessBaseAPIGetTextlines)
STUB(TessBaseAPIGetTextlines1)
STUB(TessBaseAPIGetStrips)
STUB(TessBaseAPIGetWords)
STUB(TessBaseAPIGetConnectedComponents)
STUB(TessBaseAPIGetComponentImages)
STUB(TessBaseAPIGetComponentImages1)
STUB(TessBaseAPIGetThresholdedImageScaleFactor)
STUB(TessBaseAPIAnalyseLayout)
STUB(TessBaseAPIRecognize)
STUB(TessBaseAPIProcessPages)
STUB(TessBaseAPIProcessPage)
STUB(TessBaseAPIGetIterator)
STUB(TessBaseAPIGetMutableIterator)
STUB(TessBaseAPIGetUTF8Text)
STUB(TessBaseAPIGetHOCRText)
STUB(TessBaseAPIGetBoxText)
STUB(TessBaseAPIGetUNLVText)
STUB(TessBaseAPIMeanTextConf)
STUB(TessBaseAPIAllWordConfidences)
STUB(TessBaseAPIAdaptToWordStr)
STUB(TessBaseAPIClear)
STUB(TessBaseAPIEnd)
STUB(TessBaseAPIIsValidWord)
STUB(TessBaseAPIGetTextDirection)
STUB(TessBaseAPIGetUnichar)
STUB(TessBaseAPISetMinOrientationMargin)
STUB(TessPageIteratorDelete)
STUB(TessPageIteratorCopy)
STUB(TessPageIteratorBegin)
STUB(TessPageIteratorNext)
STUB(TessPageIteratorIsAtBeginningOf)
STUB(TessPageIteratorIsAtFinalElement)
STUB(TessPageIteratorBoundingBox)
STUB(TessPageIteratorBlockType)
STUB(TessPageIteratorGetBinaryImage)
STUB(TessPageIteratorGetImage)
STUB(TessPageIteratorBaseline)
STUB(TessPageIteratorOrientation)
STUB(TessPageIteratorParagraphInfo)
STUB(TessResultIteratorDelete)
STUB(TessResultIteratorCopy)
STUB(TessResultIteratorGetPageIterator)
STUB(TessResultIteratorGetPageIteratorConst)
STUB(TessResultIteratorGetChoiceIterator)
STUB(TessResultIteratorNext)
STUB(TessResultIteratorGetUTF8Text)
STUB(TessResultIteratorConfidence)
STUB(TessResultIteratorWordRecognitionLanguage)
STUB(TessResultIteratorWordFontAttributes)
STUB(TessResultIteratorWordIsFromDictionary)
STUB(TessResultIteratorWordIsNumeric)
STUB(TessResultIteratorSymbolIsSuperscript)
STUB(TessResultIteratorSymbolIsSubscript)
STUB(TessResultIteratorSymbolIsDropcap)
STUB(TessChoiceIteratorDelete)
STUB(TessChoiceIteratorNext)
STUB(TessChoiceIteratorGetUTF8Text)
#if defined(FAKE_TESSERACT_V4)
STUB(TessBaseAPIInitLangMod)
STUB(TessBaseAPIRecognizeForChopTest)
#endif
#if !defined(FAKE_DROP_LAST)
STUB(TessChoiceIteratorConfidence)
#endif
#endif
