/*
 * Holds two global settings lists: the interface dictionary of key=value texts and the table of
 * two-letter language codes with their names, both filled from built-in tables. Reading a language
 * first resets the dictionary to the built-in English texts, then finds the file named after the
 * current language's code, overwrites those keys that already have a text and relabels the head
 * module's actions. Lookups go through UiText, or UiTextOrBuiltIn where the dictionary may not
 * exist; ApplyDialogCaptions copies the translated standard captions into the default dialog
 * service.
 */
#include "uDictionary.h"

#include "uLanguageFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTextDocument>
#include <cstring>
#include <iterator>

#include "dmHead.h"
#include "uDialogs.h"
#include "uErrors.h"

// Null until created, and UiText then gives empty strings; filled from BuiltInTexts by
// FillDefaultDictionary and overwritten key by key by ApplyLanguageLines.
TSettingsList* UiDictionary = nullptr;
// One code=name line per language, e.g. de=German: the code is the key and the name the value,
// which LanguageFilePath matches against a language name.
TSettingsList* LanguageCodes = nullptr;

namespace {

// The built-in English texts, block by block; each block opens with its marker line.
const char* const BuiltInTexts[] = {
    "BlockFRMLocalization=frmLocalization",
    "AutorOfLocalization=noname",
    "TheFileCannotBeCreated=The file cannot be created",
    "LanguageIsEmptySelectLanguage=No language is selected. Select a language.",
    "BlockFRMSystem=frmSystem",
    "SMsgDlgWarning=Warning",
    "SMsgDlgError=Error",
    "SMsgDlgInformation=Information",
    "SMsgDlgConfirm=Confirm",
    "SMsgDlgYes=&Yes",
    "SMsgDlgNo=&No",
    "SMsgDlgOK=OK",
    "SMsgDlgCancel=Cancel",
    "SMsgDlgHelp=&Help",
    "SMsgDlgHelpNone=No help available",
    "SMsgDlgHelpHelp=Help",
    "SMsgDlgAbort=&Abort",
    "SMsgDlgRetry=&Retry",
    "SMsgDlgIgnore=&Ignore",
    "SMsgDlgAll=&All",
    "SMsgDlgNoToAll=N&o to All",
    "SMsgDlgYesToAll=Yes to &All",
    "SMsgDlgClose=&Close",
    "SOKButton=OK",
    "SCancelButton=Cancel",
    "SYesButton=&Yes",
    "SNoButton=&No",
    "SHelpButton=&Help",
    "SCloseButton=&Close",
    "SIgnoreButton=&Ignore",
    "SRetryButton=&Retry",
    "SAbortButton=Abort",
    "SAllButton=&All",
    "BlockFRMfrmMain=frmMain",
    "acnClear=  Clear",
    "acnClearHint= Clear Skalodesk working folders",
    "acnOpen=   Open",
    "acnOpenHint= Open",
    "acnOpenWorkFolder=Open working folder",
    "acnScaner=   Scanner",
    "acnScanerHint= Scanner",
    "acnToFasten=    Edit",
    "acnToFastenHint= Edit image properties",
    "acnRecog= Recognize",
    "acnRecogHint= Recognize text",
    "acnSave=   Save",
    "acnSaveHint= Save",
    "acnMail=   Mail",
    "acnMailHint= Mail",
    "acnMSWOrd=   RTF",
    "acnMSWOrdHint=Save as RTF",
    "acnOpenOfficeHint= Save as OpenOffice",
    "acnOpenOffice= OpenOffice",
    "acnPDF=   PDF",
    "acnPDFHint= Save as PDF",
    "acnPrint=   Print",
    "acnPrintHint= Print",
    "acnSize=   Size",
    "acnSizeHint= Size",
    "acnSelectScanner=Select scanner",
    "acnAutoScan=   Auto scan",
    "acnAutoScanHint= Automatic scanning",
    "nSizeWidth=Fit to width",
    "nSizeHeight=Fit to height",
    "nSizeReal=Real size",
    "acnWidth=Width",
    "acnHeight=Height",
    "acnRealSize=Real size",
    "acnOption=Option",
    "acnOCROPtion=OCR options",
    "acnResOption=Resolution options",
    "nFastenOption=Edit options",
    "actionOperations=Operations",
    "actionOption=Option",
    "actionAbout=About",
    "acnHelp=Help",
    "acnAbout=About",
    "btnGoAssembly=Edit",
    "tsFasten=Edit",
    "tsIamgeGalery=Image gallery",
    "tsFastenOption=Settings",
    "btnRotate180=  Rotate 180 ",
    "btnTurnToLeft=  Rotate left ",
    "btnTurnToRight=  Rotate right ",
    "btnSaveOneImage= Save current image without editing (big file size!)",
    "btnCheckAll=Select All",
    "btnUnCheckAll=Unselect",
    "btnLargeIcon=Large icons",
    "pnlSizeFile=File size",
    "pnlSizeImage=Image size",
    "lbFormat=File format",
    "lbCompression=Compression",
    "lbColors=Colors",
    "lbThreshold=Threshold white/black",
    "lbQuality=Image quality",
    "lbJpgExtension=File extension",
    "qualHigh=High - Low compression",
    "NO_compression=Without compression",
    "qualGood=Good quality",
    "qualNormal=Normal quality",
    "qualMedium=Medium quality",
    "qualLow=Low - Best compression",
    "cbTiffPressNONE=None",
    "cbJpgOutFormatGreyScale=Grayscale",
    "lbOCRLanguage=Language",
    "lbOCRDownload=Download languages",
    "btnCloseFastenOption=Close",
    "cbSaveInMultiPageMode=Save in multipage mode",
    "btnHideCheck=Hide selected",
    "btnHideUnCheck=Hide unselected",
    "btnShowAll=Show all",
    "lbResolution=Resolution (dpi)",
    "tcPanel=    Image gallery    ",
    "tcPanel1=    Preview result    ",
    "btnCustomAssembly=Custom edit",
    "tsWM=Watermark",
    "cbWM=Use WaterMark",
    "lbWMColor=Color",
    "lbWMTransparent=Transparency",
    "lbWMSize=Size",
    "msgThereIsNoWriteAccessToTheFolder= There is no write access to the folder",
    "msgSaveTheLocalizationToAnotherFolder= Save the localization to another folder",
    "msgTesseractLibraryDownload= %OCRLangName% language is not available!%CRLF%%CRLF%Step1: "
    "Download the library (file %OCRLangFile%) for the %OCRLangName% language from the website "
    "%OCRWebSite%%CRLF%Step2: Copy file %OCRLangFile% to folder %OCRLangFolder%",
    "msgExecuteFasten=You should first Edit image or recognize text (OCR)!",
    "msgNoChoiceObject=No object from the image gallery has been selected!",
    "msgFormatNotSupported=The format is not supported. Change compression settings.",
    "msgFolderEmpty=Specify a folder for saving documents",
    "msgDocNameEmpty=Specify the name of the document to save",
    "msgSaveResult=Save result",
    "msgWordVariant=Converting to MS Word",
    "msgOpenOfficeVariant=Converting to OpenOffice",
    "msgPDFVariant=Converting to PDF",
    "msgPrintVariant=Document sent to the printer",
    "msgSizeFile=Estimating file size",
    "msgDeleteFromImageGallerey=Delete from image gallery?",
    "msgClearImageGallerey=Clear working folders Skalodesk?",
    "msgFoldersNotFound=not found",
    "msgOnlyForAssembly=available for the Edit option only",
    "msgUseNewVersionSkalo=You are using the latest version of Skalodesk",
    "msgCurVersionSkalo=current version ",
    "msgNewVersionSkalo=A new version of Skalodesk is available",
    "msgNewVersionSkaloMore=Learn more about the new version on the Skalodesk website",
    "msgDeviceNotRespondig=The device is not responding. Check access to the device?",
    "msgOCRChoiceLang=Select the language for recognition (OCR)",
    "msgWorkFolderCannotBeCreated=The work folder %1 cannot be created: scanning, import and "
    "output will fail.",
    "msgWorkFolderNotPrivate=The work folder %1 is not a private folder of this user, and no other "
    "work folder can be created: scanning, import and output will fail.",
    "msgSettingsNotRead=The settings file %1 cannot be read. The program starts with the default "
    "settings, and the settings of this run will not be saved.",
    "msgSettingsNotSaved=The settings could not be saved to %1.",
    "msgUnknownError=Unknown error",
    "acnQuickFolder=Quick folders",
    "imgToUp=UP",
    "imgToDown=DOWN",
    "imgTurnToLef=Rotate left",
    "imgClipBoard=Copy to clipboard",
    "imgDelete=Delete from image gallery",
    "imgPrivateAssembly=Edit the selected image",
    "imgOption=Brightness - Contrast",
    "btnNewSource=Edited Image",
    "btnSource=Source Image",
    "btnSource12=Source Image/Edited Image",
    "btnSource21=Edited Image/Source Image",
    "tbShowOnlyImage=Show image only",
    "lbStep1=Step 1: scan or open the pages",
    "lbStep2=Step 2: edit them or recognize the text",
    "lbStep3=Step 3: save the result",
    "BlockFRMfrmImgOption=frmImgOption",
    "lbBrightness=Brightness:",
    "lbContrast=Contrast:",
    "btnCancelI= Cancel",
    "frmImageOption=Image options",
    "btnDefault=Restore Defaults",
    "pnlScale=Scale: ",
    "btnSetForAll=Apply to all",
    "cbSetAsDefault=Set as default",
    "BlockFRMfrmImgOption=frmSetLangFirst",
    "lbSetupLangFirst=Change the language",
    "btnSetupCancelFirst=Cancel",
    "frmSetupCaptionFirst=Change the language",
    "cbCheckNewVersion=Check for Skalodesk updates",
    "BlockFRMSetCropDorAll=frmSetCropForAll",
    "rbSetCropForNoCrop=Apply this crop template to all (except already installed)",
    "rbSetCropForAll=Apply this crop template to all pages",
    "frmSetCropforAllCaption=Apply this crop template to all",
    "btnfrmSetCropForAllCancel=Cancel",
    "BlockFRMfrmSaveOneIamge=frmSaveOneIamge",
    "lbScanOptBits=Colors",
    "lbScanOptResolution=Resolution",
    "lbJpgQuality=Image quality",
    "cbTiffPress=Compression",
    "BlockFRMfrmSetup=frmSetup",
    "lbSetupLang=Language",
    "lbSetupPath=Folder for documents",
    "lbSetupOrgName=Company name",
    "cbSetupAddOrg=Add company name to the edited file",
    "lbSetupDPI=Resolution (dpi)",
    "btnSetupCancel=Cancel",
    "frmSetupCaption=Options",
    "FieldCrop=Crop margin (pixels)",
    "cbCheckNewVersion=Check for Skalodesk updates",
    "btnNewEditLang=New\\Edit language",
    "lbPageNumber=Page number",
    "cbAddPageNumber=Add page number to the edited file",
    "cbDeleteTempFilesAtEndWork=Delete all temporary files created by Skalodesk at the end of the "
    "work",
    "BlockFRMfrmAbout=frmAbout",
    "btnAboutClose=Close",
    "frmAboutCaption=About",
    "BlockFRMfrmMail=frmMail",
    "lbMailAddr=E-mail",
    "lbMailSubject=Subject",
    "gbMailAttachment=Attachments",
    "cbMailPaste=Attach the result",
    "lbMailAnotherPaste=Other attachments",
    "btnMailAttAdd=Add",
    "btnMailAttDrop=Remove",
    "btnMailSend=Send",
    "btnMailCancel=Cancel",
    "frmMailCaption=Mail",
    "msgMailAddressIsEmpty=Field E-MAIL is empty",
    "lbPrefixMail=File name",
    "modeMail=Attach the result as",
    "rbt0Mail=File batch",
    "rbt1Mail=MultiPage file",
    "cbShowMailDialog=Show the mail program before sending",
    "MAPI_E_AMBIGUOUS_RECIPIENT=The recipient is ambiguous",
    "MAPI_E_ATTACHMENT_NOT_FOUND=An attachment was not found",
    "MAPI_E_ATTACHMENT_OPEN_FAILURE=An attachment could not be opened",
    "MAPI_E_BAD_RECIPTYPE=The recipient type is wrong",
    "MAPI_E_FAILURE=The mail could not be sent",
    "MAPI_E_INSUFFICIENT_MEMORY=Not enough memory to send the mail",
    "MAPI_E_LOGIN_FAILURE=The mail program could not log in",
    "MAPI_E_TEXT_TOO_LARGE=The text is too large",
    "MAPI_E_TOO_MANY_FILES=Too many attachments",
    "MAPI_E_TOO_MANY_RECIPIENTS=Too many recipients",
    "MAPI_E_UNKNOWN_RECIPIENT=The recipient is unknown",
    "MAPI_E_USER_ABORT=Sending was cancelled",
    "SUCCESS_SUCCESS=The mail has been sent",
    "MAPI_E_UNKNOW_CODE=Unknown mail error",
    "BlockfrmSanner=frmScan",
    "frmCaption=Scan",
    "lbDetectDevice=Detected devices",
    "lbResolutionDevice=Resolution",
    "lbMode=Mode",
    "lbSource=Source",
    "btnRefreshDeviceList=Refresh device",
    "btnScanGo=Scan",
    "cbLocalOnlyDevice=Local devices only",
    "msgDeviceNoScnners=No scanners were found",
    "msgScanFailed=Scan failed: ",
    "msgScanSheetTooLarge=The sheet was not scanned: at %1 x %2 pixels it would be too large to "
    "be opened. Choose a lower resolution.",
    "BlockFRMfrmQuickFolders=frmQuickFolders",
    "frmQuickFolder=Quick folders",
    "btnQuickFoldersADD=Add",
    "btnQuickFoldersEdit=Edit",
    "btnQuickFoldersDelete=Delete",
    "btnQuickFoldersToUp=Up",
    "btnQuickFoldersEditToDown=Down",
    "btnParentFoldersADD=Add",
    "btnParentFoldersEdit=Edit",
    "btnParentFoldersDelete=Delete",
    "btnParentFoldersToUp=Up",
    "btnParentFoldersToDown=Down",
    "btnQuickFoldersSave=Save",
    "btnQuickFoldersCancel=Cancel",
    "clmnQuickFoldersPath=Path",
    "clmnQuickFoldersName=Name",
    "clmnQuickFoldersInfo=Info",
    "clmnParentFoldersPath=Path",
    "clmnParentFoldersName=Name",
    "clmnParentFoldersInfo=Info",
    "msgQuickFoldersDelete=Delete record?",
    "tsQuickFoldersParent=Parent folders",
    "tsQuickFoldersQuick=Quick folders",
    "BlockFRMfrmQuickFolderEdit=frmQuickFolderEdit",
    "lbfrmQuickFoldersEditName=Name",
    "lbfrmQuickFoldersEditPath=Path",
    "frmQuickFolderEdit=Quick folder",
    "frmQuickFoldersEditCancel=Cancel",
    "msgQuickFoldersEdit=Field 'Name' is empty!",
    "BlockFRMfrmParentFolderEdit=frmParentFolderEdit",
    "lbfrmParentFoldersEditName=Name",
    "lbfrmParentFoldersEditPath=Path",
    "frmParentFolderEdit=Parent folder",
    "frmParentFoldersEditCancel=Cancel",
    "msgParentFoldersEdit=Field 'Name' is empty!",
    "BlockFRMfrmSaveAssembly=frmSaveAssembly",
    "msgQuickFoldersNotFound=Folder not found!",
    "lbPrefix=File name",
    "frmSaveAssembly=Save to file",
    "lbFolderSave=Folder",
    "gbSaveMode=Save edited file as",
    "rbt0=File batch",
    "rbt1=Save as MultiPage",
    "btnSaveOk=OK",
    "btnSaveCancel=Cancel",
    "btnSaveAssemblyEditQuickFolders=Edit quick folders",
    "cbSaveAssemblyUseDataTime=use date-time values in file name",
    "cbSaveAssemblyUseFileNumber=use number of pages values in file name",
    "lbSaveAssemblyQuickFolders=Quick folders",
    "lbSaveAssemblyParentFolders=Parent folders",
    "cbSaveUseDateTime=use date-time values in file name",
    "cbSaveUseNumberPagesValuesFileName=use number of pages values in file name",
    "msgExportPagesSkipped=These pages were deleted after the last assembly and are not in the "
    "document: %1",
    "msgExportNoPagesLeft=The pages of the last assembly have all been deleted: nothing was "
    "written.",
    "msgPdfPageSize=Page %1 is %2 x %3 pixels, but the side of a PDF page must lie between 3 and "
    "14400 pixels. The PDF export has stopped at this page.",
    "msgExportPageNotRendered=The page %1 could not be rendered",
    "msgExportNoJpegPage=There is no page to encode as JPEG",
    "msgExportJpegFailed=The page could not be encoded as JPEG",
    "msgSavePagesFailed=These result pages could not be saved: %1",
    "msgSaveNothingWritten=None of the result pages could be saved: nothing was written.",
    "msgSaveNoResultPages=There are no result pages to save: nothing was written.",
    "msgSaveNoOcrText=The recognition found no text to save: nothing was written.",
    "BlockFRMfrmAutoScan=frmAutoScan",
    "lbInterval=Interval",
    "lbSeconds=seconds",
    "btnAutoScanStart=Start",
    "btnAutoScanStop=Stop",
    "frmAutoScan=Auto scan",
    "BlockFRMfrmDPI=frmDPI",
    "rgDpi= Resolution(dpi) ",
    "rd4=Custom",
    "btnCancel=Cancel",
    "frmDPICaption=Resolution",
    // The assembly's messages.
    "msgOcrNoAnswer=The text of page %1 (%2) could not be recognised: the OCR program pagereader "
    "gave no answer. The pages before it are kept.",
    "msgOcrWorkerNotStarted=The OCR program %1 could not be started: %2",
    "msgAssemblyPageMissing=The page %1 is no longer in the page list.",
    "msgPageFileUnreadable=Cannot read the page file \"%1\"",
    "msgPageNotInFile=The file \"%1\" has no page %2",
    "msgCropFrameOutside=The crop frame of page %1 lies outside its image \"%2\"",
    "msgPageNoSize=Page %1 has no size at %2 dpi",
    "msgResultPageNotConverted=The result page could not be converted to its colour depth",
    "msgResultPageNotHanded=The result page could not be handed to the image library",
    "msgResultPageNotEncoded=the image library could not encode it",
    "msgResultPageNoPhotometric=its header has no colour interpretation to rewrite",
    "msgResultPageNotWritten=Cannot write the result page file \"%1\": %2",
    "msgTiffPatchNotOpened=Cannot open the file \"%1\": %2",
    "msgTiffPatchNotWritten=Cannot write the file \"%1\": %2",
    "msgOcrPageNotGrey=The page could not be converted to grey",
    "msgUnknownOutputFormat=Unknown output format %1",
    "BlockFRMImport=Import",
    "msgImportUnreadable=These files could not be read and were not imported:",
    "msgImportNotWritten=These pages could not be written to the work folder and were not "
    "imported:",
    "msgImportPage=%1 (page %2)",
    "msgImportTooLarge=%1: %2 x %3 pixels, too large to be opened",
    "msgImportTooSmall=%1: the page is empty or too small to be opened",
    "msgPdfBitmapFailed=Page %1 of %2 cannot be rasterised: a bitmap of %3 x %4 pixels cannot be "
    "created",
    "msgPdfOutOfMemory=Page %1 of %2 cannot be rasterised: out of memory",
    "msgPageFileTooLarge=The page file \"%1\" cannot be opened: at %2 x %3 pixels it is too large",
};

// Each line pairs a two-letter code with an English name; several names write blanks as
// underscores, which the language list turns back into blanks.
const char* const BuiltInCodes[] = {
    "ab=Abkhazian",
    "aa=Afar",
    "af=Afrikaans",
    "ak=Akan",
    "sq=Albanian",
    "am=Amharic",
    "ar=Arabic",
    "an=Aragonese",
    "hy=Armenian",
    "as=Assamese",
    "av=Avaric",
    "ae=Avestan",
    "ay=Aymara",
    "az=Azerbaijani",
    "bm=Bambara",
    "ba=Bashkir",
    "eu=Basque",
    "be=Belarusian",
    "bn=Bengali",
    "bh=Bihari",
    "bi=Bislama",
    "bs=Bosnian",
    "br=Breton",
    "bg=Bulgarian",
    "my=Burmese",
    "ca=Catalan",
    "ch=Chamorro",
    "ce=Chechen",
    "ny=Chichewa",
    "zh=Chinese_Simplified",
    "tw=Chinese_Traditional",
    "cu=ChurchSlavic",
    "cv=Chuvash",
    "kw=Cornish",
    "co=Corsican",
    "cr=Cree",
    "hr=Croatian",
    "cs=Czech",
    "da=Danish",
    "dv=Divehi",
    "nl=Dutch",
    "dz=Dzongkha",
    "en=English",
    "eo=Esperanto",
    "et=Estonian",
    "ee=Ewe",
    "fo=Faroese",
    "fj=Fijian",
    "fi=Finnish",
    "fr=French",
    "ff=Fulah",
    "gl=Galician",
    "lg=Ganda",
    "ka=Georgian",
    "de=German",
    "el=Greek",
    "gn=Guarani",
    "gu=Gujarati",
    "ht=Haitian",
    "ha=Hausa",
    "he=Hebrew",
    "hz=Herero",
    "hi=Hindi",
    "ho=Hiri_Motu",
    "hu=Hungarian",
    "is=Icelandic",
    "io=Ido",
    "ig=Igbo",
    "id=Indonesian",
    "ia=Interlingua",
    "ie=Interlingue",
    "iu=Inuktitut",
    "ik=Inupiaq",
    "ga=Irish",
    "it=Italian",
    "ja=Japanese",
    "jv=Javanese",
    "kl=Kalaallisut",
    "kn=Kannada",
    "kr=Kanuri",
    "ks=Kashmiri",
    "kk=Kazakh",
    "km=Khmer",
    "ki=Kikuyu",
    "rw=Kinyarwanda",
    "ky=Kirghiz",
    "rn=Kirundi",
    "kv=Komi",
    "kg=Kongo",
    "ko=Korean",
    "ku=Kurdish",
    "kj=Kwanyama",
    "lo=Lao",
    "la=Latin",
    "lv=Latvian",
    "li=Limburgish",
    "ln=Lingala",
    "lt=Lithuanian",
    "lu=Luba-Katanga",
    "lb=Luxembourgish",
    "mk=Macedonian",
    "mg=Malagasy",
    "ms=Malay",
    "ml=Malayalam",
    "mt=Maltese",
    "gv=Manx",
    "mi=Maori",
    "mr=Marathi",
    "mh=Marshallese",
    "mo=Moldavian",
    "mn=Mongolian",
    "na=Nauru",
    "nv=Navajo",
    "ng=Ndonga",
    "ne=Nepali",
    "nd=North Ndebele",
    "se=Northern_Sami",
    "nb=Norwegian_Bokmal",
    "nn=Norwegian_Nynorsk",
    "no=Norwegian",
    "oc=Occitan",
    "oj=Ojibwa",
    "or=Oriya",
    "om=Oromo",
    "os=Ossetian",
    "pi=Pali",
    "pa=Panjabi",
    "ps=Pashto",
    "fa=Persian",
    "pl=Polish",
    "pt=Portuguese",
    "qu=Quechua",
    "rm=Raeto-Romance",
    "ro=Romanian",
    "ru=Russian",
    "sm=Samoan",
    "sg=Sango",
    "sa=Sanskrit",
    "sc=Sardinian",
    "gd=Scottish_Gaelic",
    "sr=Serbian",
    "sh=Serbo-Croatian",
    "sn=Shona",
    "ii=Sichuan Yi",
    "sd=Sindhi",
    "si=Sinhala",
    "sk=Slovak",
    "sl=Slovenian",
    "so=Somali",
    "st=Sotho",
    "nr=South_Ndebele",
    "es=Spanish",
    "su=Sundanese",
    "sw=Swahili",
    "ss=Swati",
    "sv=Swedish",
    "tl=Tagalog",
    "ty=Tahitian",
    "tg=Tajik",
    "ta=Tamil",
    "tt=Tatar",
    "te=Telugu",
    "th=Thai",
    "bo=Tibetan",
    "ti=Tigrinya",
    "to=Tonga",
    "ts=Tsonga",
    "tn=Tswana",
    "tr=Turkish",
    "tk=Turkmen",
    "ug=Uighur",
    "uk=Ukrainian",
    "ur=Urdu",
    "uz=Uzbek",
    "ve=Venda",
    "vi=Vietnamese",
    "vo=Volapuk",
    "wa=Walloon",
    "cy=Welsh",
    "fy=Western_Frisian",
    "wo=Wolof",
    "xh=Xhosa",
    "yi=Yiddish",
    "yo=Yoruba",
    "za=Zhuang",
    "zu=Zulu",
};

// Upper case of the ASCII letters a to z only.
QString AsciiUpper(const QString& s) {
  // Only a to z are shifted, by 32 code points, and every other character keeps its case:
  // "english" gives "ENGLISH", "español" gives "ESPAñOL".
  QString r = s;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
  return r;
}

// Strips the characters with codes 0 to 32 from both ends.
QString StripControls(const QString& s) {
  // Codes 0 to 32 cover the control characters and the blank; characters inside the text are kept,
  // e.g. "  Clear\r\n" gives "Clear", and a string of only blanks gives an empty one.
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b);
}

// The text before the first '='; with no '=' both KeyOf and ValueOf give an empty string. For
// "a=b=c" the key is "a" and ValueOf gives "b=c".
QString KeyOf(const QString& line) {
  const qsizetype eq = line.indexOf('=');
  return eq < 0 ? QString() : line.left(eq);
}

QString ValueOf(const QString& line) {
  const qsizetype eq = line.indexOf('=');
  return eq < 0 ? QString() : line.mid(eq + 1);
}

// Falls back to english when the head module or its work value is missing, which still finds
// en=English in the code table.
QString CurrentLanguageName() {
  if (DataModHead && DataModHead->WorkValue) return DataModHead->WorkValue->LanguageName;
  return QStringLiteral("english");
}

// FillLanguageCodes also resets the dictionary to the English texts, so a key the file does not
// set shows English, not the previous language's text; the file's lines are applied on top, and
// the actions are relabelled last so they read the merged texts.
void ReadLanguage(TLanguageRule rule) {
  FillLanguageCodes();
  // The code table exists by now; with the name "english" the path is the language folder plus
  // "language.en".
  const QStringList lines = ReadTextFileLines(LanguageFilePath(CurrentLanguageName()));
  ApplyLanguageLines(lines, rule);
  LocalizeHeadActions();
}

}  // namespace

// A fresh copy of the built-in lines, whatever state the dictionary is in.
QStringList BuiltInDictionaryLines() {
  QStringList lines;
  for (const char* line : BuiltInTexts) lines << QString::fromUtf8(line);
  return lines;
}

void FillDefaultDictionary() {
  // Creates the dictionary on first use; Clear drops an earlier language's texts before the
  // English lines are added.
  if (!UiDictionary) UiDictionary = new TSettingsList;
  UiDictionary->Clear();
  for (const char* line : BuiltInTexts) UiDictionary->AddLine(QString::fromUtf8(line));
}

// Calling this also resets UiDictionary to the built-in English texts, e.g. when LanguageItems
// finds no code table and fills it; the code table itself is rebuilt in the order of BuiltInCodes.
void FillLanguageCodes() {
  FillDefaultDictionary();
  if (!LanguageCodes) LanguageCodes = new TSettingsList;
  LanguageCodes->Clear();
  for (const char* line : BuiltInCodes) LanguageCodes->AddLine(QString::fromUtf8(line));
}

// Frees any old lists first; FillLanguageCodes then fills the new ones instead of making others.
void CreateDictionaries() {
  FreeDictionaries();
  UiDictionary = new TSettingsList;
  LanguageCodes = new TSettingsList;
  FillLanguageCodes();
}

// Both pointers end null, so UiText then gives empty strings and UiTextOrBuiltIn searches the
// built-in table.
void FreeDictionaries() {
  delete UiDictionary;
  UiDictionary = nullptr;
  delete LanguageCodes;
  LanguageCodes = nullptr;
}

// Compares names in ASCII upper case and keeps going after a match, so of two equal names the last
// wins; e.g. "German" matches de=German and gives ProgramLangFolder() + "language.de". An unknown
// name, or no code table, gives an empty string. The '=' test keeps a line without one from
// matching an empty name.
QString LanguageFilePath(const QString& languageName) {
  QString result;
  if (!LanguageCodes) return result;
  const QString wanted = AsciiUpper(languageName);
  for (const QString& line : LanguageCodes->Lines())
    if (AsciiUpper(ValueOf(line)) == wanted && line.contains('='))
      result = ProgramLangFolder() + "language." + KeyOf(line);
  return result;
}

// Works in two passes: the first maps each lowercased key to the value of its first line, the
// second writes that value for every line. A key given twice in different case, e.g. lbA='x' and
// LBA='y', writes x both times. Nothing happens without a dictionary.
void ApplyLanguageLines(const QStringList& lines, TLanguageRule rule) {
  if (!UiDictionary) return;
  // The value of the first line of each key; a repeated key reads that value every time.
  QHash<QString, QString> firstValue;
  for (const QString& line : lines) {
    const QString key = KeyOf(line).toLower();
    if (!firstValue.contains(key)) firstValue.insert(key, ValueOf(line));
  }
  for (const QString& line : lines) {
    const QString key = KeyOf(line);
    QString value = firstValue.value(key.toLower());
    // An empty first value leaves the dictionary's text as it is.
    if (value.isEmpty()) continue;
    // Blanks and controls at both ends go before the quotes are looked for, so a closing quote
    // followed by a line end is still at the end.
    value = StripControls(value);
    const qsizetype q = value.indexOf('\'');
    if (q >= 0) {
      // First rule: the text before the first quote is dropped, and so is one quote at the end;
      // e.g. 'It''s' gives It''s. A value with no quote is used as it stands.
      if (rule == TLanguageRule::First) {
        value = value.mid(q + 1);
        if (value.endsWith('\'')) value.chop(1);
      } else {
        // Second rule: only the text between the first two quotes, so 'It''s' gives It; a value
        // with a single quote gives an empty text.
        const qsizetype q2 = value.indexOf('\'', q + 1);
        value = q2 < 0 ? QString() : value.mid(q + 1, q2 - q - 1);
      }
    }
    // Only a key that already has a non-empty text is replaced, so a language file can change
    // texts but never add keys.
    if (!UiDictionary->Value(key).isEmpty()) UiDictionary->SetValue(key, value);
  }
}

// LoadLanguage and ReloadLanguage differ only in how a quoted value is cut, First or Second in
// ApplyLanguageLines.
void LoadLanguage() {
  ReadLanguage(TLanguageRule::First);
}

void ReloadLanguage() {
  ReadLanguage(TLanguageRule::Second);
}

// Does nothing without the head module. Each row names an action member of the head module, its
// caption key, an optional hint key and whether the caption is stripped.
void LocalizeHeadActions() {
  if (!DataModHead) return;
  struct TActionKeys {
    QAction* TDataModHead::*Action;
    const char* Caption;
    const char* Hint;  // null: the action keeps its hint
    bool Trimmed;
  };
  // The order of this table is the order in which the captions are set.
  static const TActionKeys Table[] = {
      {&TDataModHead::actionOption, "acnOption", nullptr, false},
      {&TDataModHead::acnClear, "acnClear", "acnClearHint", false},
      {&TDataModHead::acnOpen, "acnOpen", "acnOpenHint", false},
      {&TDataModHead::acnScaner, "acnScaner", "acnScanerHint", false},
      {&TDataModHead::acnToFasten, "acnToFasten", "acnToFastenHint", false},
      {&TDataModHead::acnSave, "acnSave", "acnSaveHint", false},
      {&TDataModHead::acnRecog, "acnRecog", "acnRecogHint", true},
      {&TDataModHead::acnMSWord, "acnMSWord", "acnMSWordHint", false},
      {&TDataModHead::acnPDF, "acnPDF", "acnPDFHint", false},
  };
  // Keys are looked up without regard to case, as the note in UiTextOrBuiltIn says of
  // TSettingsList::Value, so acnMSWord reads the built-in line acnMSWOrd.
  for (const TActionKeys& k : Table) {
    QAction* action = DataModHead->*k.Action;
    const QString caption = UiText(k.Caption);
    // Only acnRecog's caption is stripped, e.g. " Recognize" becomes "Recognize"; the others keep
    // their leading blanks, such as "  Clear".
    action->setText(k.Trimmed ? StripControls(caption) : caption);
    if (k.Hint) {
      // The tooltip gets the hint in a form that shows literally even if Qt would take it for rich
      // text; the status tip gets it as it stands. actionOption has no hint key and keeps its
      // hint.
      action->setToolTip(PlainToolTip(UiText(k.Hint)));
      action->setStatusTip(UiText(k.Hint));
    }
  }
}

// Maps an English default caption, compared exactly, to its dictionary key and returns that key's
// text; a default not in the table returns itself. With the built-in texts "Confirmation" reads
// SMsgDlgConfirm and becomes "Confirm", and "&OK" reads SOKButton and becomes "OK".
QString TranslateDialogCaptions(const QString& defaultValue) {
  static const char* const Table[][2] = {
      {"Warning", "SMsgDlgWarning"},
      {"Error", "SMsgDlgError"},
      {"Information", "SMsgDlgInformation"},
      {"Confirmation", "SMsgDlgConfirm"},
      {"&OK", "SOKButton"},
      {"&Cancel", "SCancelButton"},
      {"&Yes", "SYesButton"},
      {"&No", "SNoButton"},
      {"&Help", "SHelpButton"},
      {"&Close", "SCloseButton"},
      {"&Ignore", "SIgnoreButton"},
  };
  for (const auto& row : Table) {
    if (defaultValue != QLatin1String(row[0])) continue;
    const QString text = UiText(row[1]);
    // A text of only blanks counts as empty and gives the default, but a non-empty text is
    // returned with its blanks.
    return StripControls(text).isEmpty() ? defaultValue : text;
  }
  return defaultValue;
}

// Each call overwrites all eleven keys with the current dictionary's texts; AskYesNo, for one,
// then titles its box with the mtConfirmation entry.
void ApplyDialogCaptions() {
  // The message-box service's caption keys with the English defaults of the standard texts.
  static const char* const Standard[][2] = {
      {"mtWarning", "Warning"},
      {"mtError", "Error"},
      {"mtInformation", "Information"},
      {"mtConfirmation", "Confirmation"},
      {"mbOK", "&OK"},
      {"mbCancel", "&Cancel"},
      {"mbYes", "&Yes"},
      {"mbNo", "&No"},
      {"mbHelp", "&Help"},
      {"mbClose", "&Close"},
      {"mbIgnore", "&Ignore"},
  };
  // Always the default service, not Dialogs(), so a service installed with SetDialogService keeps
  // its own captions.
  TDialogCaptions& captions = DefaultDialogService().Captions;
  for (const auto& row : Standard)
    captions.Texts.insert(row[0], TranslateDialogCaptions(QString::fromUtf8(row[1])));
}

// Empty when there is no dictionary or the key has no text.
QString UiText(const QString& key) {
  return UiDictionary ? UiDictionary->Value(key) : QString();
}

// With a dictionary this is UiText; without one, as can happen in the exception handlers, it
// searches BuiltInTexts.
QString UiTextOrBuiltIn(const QString& key) {
  if (UiDictionary) return UiDictionary->Value(key);
  // The first line of the table whose name matches, as TSettingsList::Value finds it; the names
  // are ASCII.
  for (const char* line : BuiltInTexts) {
    const char* eq = std::strchr(line, '=');
    // Compares only the part before the first '=', ignoring case, e.g. "msgunknownerror" finds
    // msgUnknownError and returns "Unknown error"; a line with no '=' never matches.
    if (eq && QLatin1String(line, eq - line).compare(key, Qt::CaseInsensitive) == 0)
      return QString::fromUtf8(eq + 1);
  }
  return QString();
}

// Text that Qt would take for rich text is escaped and wrapped in a paragraph that keeps blanks
// and line breaks, so the tooltip shows it literally; plain text is returned as it is.
QString PlainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return "<p style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + "</p>";
}
