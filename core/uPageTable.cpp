/*
 * Moves the cursor of a TDataSet and keeps its Eof and Bof flags. Every move first checks that the
 * table is open and not in edit or insert mode. Moved clamps the cursor into the record range.
 */
#include "uPageTable.h"

#include <algorithm>

void TDataSet::Open() {
  if (Active()) return;
  FState = dsBrowse;
  Moved(0);
}

void TDataSet::Close() {
  if (!Active()) return;
  DiscardRecords();
  FState = dsInactive;
  FCursor = 0;
  FEof = FBof = true;
}

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError(QString("%1: the table is not open").arg(FName));
}

void TDataSet::CheckBrowse() const {
  if (FState == dsEdit || FState == dsInsert)
    throw EDatabaseError(QString("%1: a record is still being edited").arg(FName));
}

void TDataSet::Moved(int cursor) {
  const int count = RecordCount();
  // A target past either end lands on the nearest record: SetRecNo(10) on 3 records gives RecNo 3.
  // An empty table keeps cursor 0 with both flags set.
  FCursor = count ? std::clamp(cursor, 0, count - 1) : 0;
  FEof = FBof = (count == 0);
}

void TDataSet::First() {
  CheckActive();
  CheckBrowse();
  Moved(0);
  FBof = true;
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowse();
  Moved(RecordCount() - 1);
  FEof = true;
}

void TDataSet::Next() {
  CheckActive();
  CheckBrowse();
  FBof = false;
  // Next on the last record leaves the cursor there and only sets Eof.
  if (FCursor + 1 < RecordCount()) {
    ++FCursor;
    FEof = false;
  } else {
    FEof = true;
  }
}

void TDataSet::Prior() {
  CheckActive();
  CheckBrowse();
  FEof = false;
  if (FCursor > 0) {
    --FCursor;
    FBof = false;
  } else {
    FBof = true;
  }
}

void TDataSet::SetRecNo(int recNo) {
  CheckActive();
  CheckBrowse();
  Moved(recNo - 1);
}
