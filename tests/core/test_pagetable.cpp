/*
 * Tests TImagesTable as a cursor over records kept in memory. Append and Edit fill a buffer
 * reached through Buf, and Post writes it into Records and makes it current. Cur, Edit and Delete
 * need a current record and throw EDatabaseError when there is none. Close throws the records
 * away.
 */
#include <gtest/gtest.h>

#include "TestEnv.h"

#include "dmHead.h"

namespace {
// Appends one record that holds only the given id, with the other fields at their defaults, and
// posts it, which makes it the current record.
void AddPage(TImagesTable& t, int id) {
  t.Append();
  t.Buf().id = id;
  t.Post();
}
}  // namespace

TEST(PageTable, ClosedUntilFirstAppendAndCloseDiscardsRecords) {
  TImagesTable t("mdImages");
  EXPECT_FALSE(t.Active());
  EXPECT_EQ(t.RecordCount(), 0);
  AddPage(t, 1);
  AddPage(t, 2);
  EXPECT_TRUE(t.Active());
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.Cur().id, 2);  // the appended record becomes current
  t.Close();
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST(PageTable, EditingAnEmptyTableIsAnErrorNotAnAppend) {
  TImagesTable t("mdImages");
  t.Open();
  EXPECT_THROW(t.Edit(), EDatabaseError);
  EXPECT_THROW(t.Delete(), EDatabaseError);
  EXPECT_THROW(t.Cur(), EDatabaseError);
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST(PageTable, LocateEditPostAndDeleteWorkOnTheCurrentRecord) {
  TImagesTable t("mdImages");
  for (int id = 1; id <= 3; ++id) AddPage(t, id);
  ASSERT_TRUE(t.LocateId(2));
  t.Edit();
  t.Buf().brightness = 40;
  EXPECT_EQ(t.Records()[1].brightness, 0);  // not written before Post
  t.Post();
  EXPECT_EQ(t.Records()[1].brightness, 40);
  EXPECT_FALSE(t.LocateId(9));
  EXPECT_EQ(t.Cur().id, 2);  // a failed locate keeps the cursor
  t.Delete();
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.Cur().id, 3);
  // At this point the records are ids 1 and 3. Deleting the last one moves the cursor back to id
  // 1.
  t.Last();
  t.Delete();
  EXPECT_EQ(t.Cur().id, 1);

  int seen = 0;
  AddPage(t, 7);
  // Records 1 and 7 are left, so walking from First until Eof counts 2.
  for (t.First(); !t.Eof(); t.Next()) ++seen;
  EXPECT_EQ(seen, 2);
}
