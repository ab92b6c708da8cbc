// Record lists: typed columns, appending writes, conversions, copies, concatenation and dumps.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "KORPdmRecordList.h"
#include "KORTestFiles.h"
#include "KORTestFolder.h"

namespace {

// Exercises KORPdmRecordList, a table of typed, named columns whose records are written and read
// by index and column name. Most tests start from the three-column list built here and then write,
// convert, copy, join or dump it. Two rules run through them: a write takes the type of its column
// or is refused, and a refused operation leaves records and columns as they were. Columns must
// exist before a value is written to them, whereas records come into being by writing at the index
// just past the last one.
KORPdmRecordList Standard() {
  KORPdmRecordList list;
  EXPECT_TRUE(list.AddHeader("FILE_NAME", 257, KORPdmType::Text).IsOk());
  EXPECT_TRUE(list.AddHeader("STATE", 2, KORPdmType::SmallInt).IsOk());
  EXPECT_TRUE(list.AddHeader("OBJECT_ID", 4, KORPdmType::Integer).IsOk());
  return list;
}

}  // namespace

TEST(KORPdmRecordList, HeadersAreAddedOnceAndFoundIgnoringCase) {
  KORPdmRecordList list = Standard();
  // Adding a name that exists in another case succeeds but changes nothing: the column keeps its
  // first spelling, size 257 and type Text, not 64 and Integer.
  EXPECT_TRUE(list.AddHeader("file_name", 64, KORPdmType::Integer).IsOk());
  EXPECT_EQ(list.HeaderCount(), 3);
  EXPECT_EQ(list.HeaderIndex("File_Name"), 0);
  EXPECT_EQ(list.Header(0), (KORPdmColumn{"FILE_NAME", 257, KORPdmType::Text}));
  EXPECT_EQ(list.HeaderIndex("MISSING"), -1);
  EXPECT_FALSE(list.AddHeader("  ", 2, KORPdmType::Text).IsOk());
}

TEST(KORPdmRecordList, WritingAtTheRecordCountAppendsAndBeyondIsRefused) {
  KORPdmRecordList list = Standard();
  EXPECT_TRUE(list.SetValueAsString(0, "FILE_NAME", "a.KORPart").IsOk());
  // Index 1 equals the record count, so this write appends a record. Its columns that were not
  // written stay empty, as the FILE_NAME check below shows.
  EXPECT_TRUE(list.SetValueAsSmallInt(1, "STATE", 2).IsOk());
  EXPECT_EQ(list.RecordCount(), 2);
  // With two records, index 2 would append; index 3 would leave a gap and is refused.
  auto refused = list.SetValueAsString(3, "FILE_NAME", "c");
  EXPECT_FALSE(refused.IsOk());
  EXPECT_EQ(list.RecordCount(), 2);
  EXPECT_EQ(list.SetValueAsString(0, "NO_SUCH", "x").Code(), KORPdmStatusCode::NotFound);
  std::string text;
  EXPECT_TRUE(list.GetValueAsString(0, "FILE_NAME", text).IsOk());
  EXPECT_EQ(text, "a.KORPart");
  EXPECT_TRUE(list.GetValue(1, "FILE_NAME").IsEmpty());
  EXPECT_EQ(list.GetValueAsString(5, "FILE_NAME", text).Code(), KORPdmStatusCode::NotFound);
}

// One case of the conversion table: a value written to a column of the given type, whether the
// write is accepted, and the text it then reads back as. For refused values readAsText is not
// looked at.
struct Conversion {
  KORPdmType type;
  KORPdmValue given;
  bool accepted;
  std::string readAsText;
};

class KORPdmRecordListConversion : public testing::TestWithParam<Conversion> {};

TEST_P(KORPdmRecordListConversion, ValuesTakeTheColumnsTypeOrAreRefused) {
  const Conversion& c = GetParam();
  KORPdmRecordList list;
  ASSERT_TRUE(list.AddHeader("V", KORPdmDefaultSize(c.type), c.type).IsOk());
  auto status = list.SetValue(0, "V", c.given);
  EXPECT_EQ(status.IsOk(), c.accepted) << status.Message();
  // Index 0 of an empty list is an appending write, so a refused value must not leave an empty
  // record behind.
  EXPECT_EQ(list.RecordCount(), c.accepted ? 1 : 0);
  if (c.accepted) {
    EXPECT_EQ(list.GetValue(0, "V").AsString(), c.readAsText);
  }
}

// SmallInt takes 32769, above the signed 16-bit maximum of 32767, and returns it unchanged, but
// refuses 70000, which does not fit in 16 bits at all. A real written to an Integer column is
// rounded, not cut: 2.6 becomes 3. TRUE is stored as 1, while a word that is no truth value is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Types, KORPdmRecordListConversion,
    testing::Values(Conversion{KORPdmType::SmallInt, KORPdmValue("12"), true, "12"},
                    Conversion{KORPdmType::SmallInt, KORPdmValue(32769), true, "32769"},
                    Conversion{KORPdmType::SmallInt, KORPdmValue(70000), false, ""},
                    Conversion{KORPdmType::SmallInt, KORPdmValue("twelve"), false, ""},
                    Conversion{KORPdmType::Integer, KORPdmValue(2.6), true, "3"},
                    Conversion{KORPdmType::Double, KORPdmValue("1.5"), true, "1.5"},
                    Conversion{KORPdmType::Text, KORPdmValue(42), true, "42"},
                    Conversion{KORPdmType::YesNo, KORPdmValue("TRUE"), true, "1"},
                    Conversion{KORPdmType::YesNo, KORPdmValue("maybe"), false, ""},
                    Conversion{KORPdmType::Date, KORPdmValue(int64_t{1700000000}), true, "1700000000"}),
    [](const testing::TestParamInfo<Conversion>& info) { return "Case" + std::to_string(info.index); });

TEST(KORPdmRecordList, TypedReadsConvertAndReportWhatIsNoNumber) {
  KORPdmRecordList list = Standard();
  ASSERT_TRUE(list.SetValueAsString(0, "FILE_NAME", "not a number").IsOk());
  ASSERT_TRUE(list.SetValueAsInteger(0, "OBJECT_ID", 77).IsOk());
  int32_t number = 0;
  EXPECT_TRUE(list.GetValueAsInteger(0, "OBJECT_ID", number).IsOk());
  EXPECT_EQ(number, 77);
  // Text that is no number makes the typed read fail through its status, instead of passing off a
  // 0 as the value.
  EXPECT_FALSE(list.GetValueAsInteger(0, "FILE_NAME", number).IsOk());
  double real = 0;
  EXPECT_TRUE(list.GetValueAsDouble(0, "OBJECT_ID", real).IsOk());
  EXPECT_DOUBLE_EQ(real, 77.0);
  bool yes = false;
  // Any number can be read as a boolean; 77 is not zero and so counts as true.
  EXPECT_TRUE(list.GetValueAsBoolean(0, "OBJECT_ID", yes).IsOk());
  EXPECT_TRUE(yes);
}

TEST(KORPdmRecordList, RecordsCopyWithTheirColumnsAndAFailedCopyChangesNothing) {
  KORPdmRecordList source = Standard();
  ASSERT_TRUE(source.SetValueAsString(0, "FILE_NAME", "a.KORPart").IsOk());
  ASSERT_TRUE(source.SetValueAsSmallInt(0, "STATE", 1).IsOk());
  KORPdmRecord record = source.Record(0);
  EXPECT_EQ(record.GetValue("state").AsInteger(), 1);
  // Asking for a record that does not exist gives one without values, not an error.
  EXPECT_TRUE(source.Record(9).Values().empty());

  KORPdmRecordList target;
  ASSERT_TRUE(target.AddHeader("EXTRA", 257, KORPdmType::Text).IsOk());
  // Copying brings along the columns the target lacks: EXTRA plus the three of the source make
  // four.
  ASSERT_TRUE(target.CopyRecord(record).IsOk());
  EXPECT_EQ(target.HeaderCount(), 4);
  EXPECT_EQ(target.GetValue(0, "FILE_NAME").AsString(), "a.KORPart");

  KORPdmRecordList numbers;
  ASSERT_TRUE(numbers.AddHeader("FILE_NAME", 4, KORPdmType::Integer).IsOk());
  // FILE_NAME is an Integer column here and cannot take "a.KORPart". The copy must fail as a
  // whole, so neither a record nor the missing STATE and OBJECT_ID columns may remain.
  EXPECT_FALSE(numbers.CopyRecord(record).IsOk());
  EXPECT_EQ(numbers.RecordCount(), 0);
  EXPECT_EQ(numbers.HeaderCount(), 1);
}

TEST(KORPdmRecordList, CopyConcatenateAndClear) {
  KORPdmRecordList first = Standard();
  ASSERT_TRUE(first.SetValueAsString(0, "FILE_NAME", "a").IsOk());
  KORPdmRecordList second;
  ASSERT_TRUE(second.AddHeader("LINK_BEHAVIOR", 257, KORPdmType::Text).IsOk());
  ASSERT_TRUE(second.SetValueAsString(0, "LINK_BEHAVIOR", "RQX_KORVA_COMPOSEDOF").IsOk());

  // Columns are merged by name and records appended: three columns plus one new make four, one
  // record plus one make two. The appended record has no FILE_NAME, so that field is empty.
  first.Cat(second);
  EXPECT_EQ(first.RecordCount(), 2);
  EXPECT_EQ(first.HeaderCount(), 4);
  EXPECT_EQ(first.GetValue(1, "LINK_BEHAVIOR").AsString(), "RQX_KORVA_COMPOSEDOF");
  EXPECT_TRUE(first.GetValue(1, "FILE_NAME").IsEmpty());

  first.Cat(first);  // with itself: doubles, never loops
  EXPECT_EQ(first.RecordCount(), 4);

  KORPdmRecordList copy;
  // The copy holds its own columns and records; clearing it below must leave the four records of
  // the first list in place.
  copy.CopyExternal(first);
  EXPECT_EQ(copy.ToText(), first.ToText());
  // ClearRecords keeps the columns so the list can be refilled, while Clear drops them too.
  copy.ClearRecords();
  EXPECT_EQ(copy.RecordCount(), 0);
  EXPECT_EQ(copy.HeaderCount(), 4);
  copy.Clear();
  EXPECT_EQ(copy.HeaderCount(), 0);
  EXPECT_EQ(first.RecordCount(), 4);
}

TEST(KORPdmRecordList, DumpsToAFileAndReportsAnUnwritableOne) {
  KORPdmRecordList list = Standard();
  ASSERT_TRUE(list.SetValueAsString(0, "FILE_NAME", "a.KORPart").IsOk());
  KORTestFolder folder{"korpdm-dump"};
  const std::string path = folder.File("dump.txt");
  ASSERT_TRUE(list.PrintToFile(path).IsOk());
  std::string content = KORTestReadFile(path);
  EXPECT_NE(content.find("FILE_NAME=a.KORPart"), std::string::npos);
  // The dump describes each column as well as its values; the size 2 is the one given to STATE in
  // Standard.
  EXPECT_NE(content.find("STATE (size 2, type 2)"), std::string::npos);
  // The folder does not exist, so the file cannot be opened, and that must come back as a failed
  // status.
  EXPECT_FALSE(list.PrintToFile("/nonexistent-folder/dump.txt").IsOk());
}
