#pragma once
// The language editor: every translatable key with its built-in English text beside an editable
// translation column; it loads a language file of the folder "lang/" of the current working
// folder, creates the file of a new language there and saves the translations back. Fixed
// English captions; not localised.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

class TfrmLang : public QDialog {
  Q_OBJECT
 public:
  // The grid's columns.
  enum { colFormName = 0, colName = 1, colEtalon = 2, colLocalization = 3 };

  explicit TfrmLang(QWidget* parent = nullptr);

  void FormCreate();
  // Resets UiDictionary to the built-in English texts and fills the grid with one row per
  // translatable key.
  void FillGrid();
  void SetColumnWidths();
  // Lists the languages that have a file in the editor folder and loads the current one.
  void LoadLanguageList();
  // Loads the chosen language's file into the translation column.
  void cbLangChange();
  // Asks for a new language; creates its empty file unless it exists, then loads it.
  void ToggleBox1Change();
  // Saves the translations into the chosen language's file.
  void Button1Click();

  // The lines of a language file made from the grid: a "//" line before each block, then
  // key='text' or key= per row.
  QStringList LanguageFileLines() const;
  // One line of a saved file, from a key and its translation.
  static QString FileLine(const QString& key, const QString& translation);
  // True when a translation cell is painted as untranslated (its text is only blanks).
  static bool IsUntranslated(const QString& translation);

  // Values kept from one opening to the next until the program ends.
  static QString EditorFolder();  // "lang/"
  static QString LastSavedPath();

  QLabel* lbLang;
  QComboBox* cbLang;
  QPushButton* ToggleBox1;
  QTableWidget* asg;
  QGroupBox* gbSaveLoc;
  QPushButton* Button1;
  QPlainTextEdit* Memo1;
  QCheckBox* CheckBox1;
  QStatusBar* StBar;
  QLabel* StBarPanel0;  // the status bar's first panel

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceControls();
  // The code of the last line of LanguageCodes whose name is exactly this text; empty for none.
  static QString CodeOfName(const QString& name);
  // The path of a language file in the editor folder; empty for a code that is not safe.
  static QString EditorFilePath(const QString& code);
};
