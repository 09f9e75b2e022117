#pragma once
// A small in-memory table: records of one struct type, a cursor, locate, append/edit/post/delete
// and an open flag. Closing the table discards its records. There are no change events: every
// reaction to a record change is an explicit command.

#include <functional>
#include <vector>

#include "uErrors.h"

class TDataSet {
 public:
  enum TState { dsInactive, dsBrowse, dsEdit, dsInsert };

  explicit TDataSet(const char* name) : FName(name) {}
  virtual ~TDataSet() = default;

  const char* Name() const { return FName; }
  bool Active() const { return FState != dsInactive; }
  TState State() const { return FState; }
  virtual int RecordCount() const = 0;
  bool IsEmpty() const { return RecordCount() == 0; }
  // 1-based number of the current record; 0 when the table is empty.
  int RecNo() const { return RecordCount() ? FCursor + 1 : 0; }
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }

  void Open();
  void Close();
  void First();
  void Last();
  void Next();
  void Prior();
  void SetRecNo(int recNo);

  // Suspends the display updates of the table's views while records are edited.
  void DisableControls() { ++FDisabled; }
  void EnableControls() {
    if (FDisabled > 0) --FDisabled;
  }
  bool ControlsDisabled() const { return FDisabled > 0; }

 protected:
  virtual void DiscardRecords() = 0;
  void CheckActive() const;
  void CheckBrowse() const;
  void Moved(int cursor);
  const char* FName;
  TState FState = dsInactive;
  int FCursor = 0;
  bool FEof = true;
  bool FBof = true;
  int FDisabled = 0;
};

template <class R>
class TPageTable : public TDataSet {
 public:
  using Record = R;
  using TDataSet::TDataSet;

  int RecordCount() const override { return Active() ? static_cast<int>(FRecords.size()) : 0; }

  // The current record. Reading an empty table is an error.
  const R& Cur() const {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) return FBuffer;
    if (FRecords.empty()) throw EDatabaseError(QString("%1: no current record").arg(FName));
    return FRecords[FCursor];
  }
  // The record being edited or appended; only between Edit/Append and Post/Cancel.
  R& Buf() {
    if (FState != dsEdit && FState != dsInsert)
      throw EDatabaseError(QString("%1: not in edit or insert mode").arg(FName));
    return FBuffer;
  }
  // Starts a new record at the end (opening the table if it is closed).
  void Append() {
    if (!Active()) Open();
    CheckBrowse();
    FBuffer = R{};
    FState = dsInsert;
  }
  // Puts the current record into edit mode. Editing an empty table is an error.
  void Edit() {
    CheckActive();
    CheckBrowse();
    if (FRecords.empty())
      throw EDatabaseError(QString("%1: cannot edit an empty table").arg(FName));
    FBuffer = FRecords[FCursor];
    FState = dsEdit;
  }
  void Post() {
    if (FState == dsInsert) {
      FRecords.push_back(FBuffer);
      Moved(static_cast<int>(FRecords.size()) - 1);
    } else if (FState == dsEdit) {
      FRecords[FCursor] = FBuffer;
    } else {
      throw EDatabaseError(QString("%1: nothing to post").arg(FName));
    }
    FState = dsBrowse;
  }
  void Cancel() {
    if (FState == dsEdit || FState == dsInsert) FState = dsBrowse;
  }
  void Delete() {
    CheckActive();
    CheckBrowse();
    if (FRecords.empty())
      throw EDatabaseError(QString("%1: cannot delete from an empty table").arg(FName));
    FRecords.erase(FRecords.begin() + FCursor);
    Moved(FCursor >= static_cast<int>(FRecords.size()) ? static_cast<int>(FRecords.size()) - 1
                                                       : FCursor);
  }
  // Moves to the first record that matches; the cursor stays where it was when none does.
  bool Locate(const std::function<bool(const R&)>& match) {
    if (!Active()) return false;
    CheckBrowse();
    for (size_t i = 0; i < FRecords.size(); ++i)
      if (match(FRecords[i])) {
        Moved(static_cast<int>(i));
        return true;
      }
    return false;
  }
  bool LocateId(int id) {
    return Locate([id](const R& r) { return r.id == id; });
  }
  const std::vector<R>& Records() const { return FRecords; }

 protected:
  void DiscardRecords() override {
    FRecords.clear();
    FBuffer = R{};
  }

 private:
  std::vector<R> FRecords;
  R FBuffer{};
};

// Puts a table back on the record it stood on when it goes out of scope, so that the page on
// show keeps receiving its own frame and settings after a run has located the others.
template <class Table>
class TKeepCurrentRecord {
 public:
  explicit TKeepCurrentRecord(Table* table) : FTable(table) {
    if (table->RecordCount() > 0) FId = table->Cur().id;
  }
  ~TKeepCurrentRecord() {
    if (FId != 0 && FTable->State() == TDataSet::dsBrowse) FTable->LocateId(FId);
  }
  TKeepCurrentRecord(const TKeepCurrentRecord&) = delete;
  TKeepCurrentRecord& operator=(const TKeepCurrentRecord&) = delete;

 private:
  Table* FTable;
  int FId = 0;
};

// Says which table the views show; null while a bulk edit runs.
class TDataSource {
 public:
  TDataSet* DataSet = nullptr;
};
