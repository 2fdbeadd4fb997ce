// Text input fields driven by injected typing and keys.
#include "tests/kit/text_test_util.h"

#include <string>

namespace {

using texttest::Sjis;
using texttest::TextTest;

// DirectInput key codes, the kind KitTestSetKey takes in the other text and play tests.
constexpr int kEsc = 1, kBackspace = 14, kEnter = 28;

// One frame: the keys go down, the pump turns them into this frame's presses, and they come up again.
void Press(int key)
{
    KitTestSetKey(key, 1);
    KitPumpMessages();
    KitTestSetKey(key, 0);
}

std::string FieldText(int field)
{
    // The buffer starts non-empty, so a call that writes nothing fails the comparison instead of
    // passing as an empty string.
    char buffer[1100] = "unchanged";
    EXPECT_EQ(KitGetTextInputString(buffer, field), 0);
    return buffer;
}

TEST_F(TextTest, ReplayTitleFieldTakesTypedTextUntilEnter)
{
    // The arguments are the byte limit, whether Escape may cancel, single-byte only, digits only,
    // and a last flag left at 0.
    int field = KitCreateTextInput(12, 0, 1, 0, 0); // the replay title field
    ASSERT_GT(field, 0);
    ASSERT_EQ(KitSetActiveTextInput(field), 0);
    KitTestTypeText("Stage5 ");
    KitPumpMessages();
    // While typing goes on the check answers 0. After Enter it answers 1, after a permitted Escape
    // 2, and for a deleted handle -1.
    EXPECT_EQ(KitCheckTextInput(field), 0);
    KitTestTypeText("clear!");
    Press(kEnter);
    EXPECT_EQ(KitCheckTextInput(field), 1);
    // "Stage5 " and "clear!" come to 13 bytes, so the 12-byte limit drops the final "!".
    EXPECT_EQ(FieldText(field), "Stage5 clear");  // 12 bytes at most
    KitTestTypeText("more");
    KitPumpMessages();
    EXPECT_EQ(KitCheckTextInput(field), 1) << "a confirmed field takes nothing more";
    EXPECT_EQ(FieldText(field), "Stage5 clear");
    EXPECT_EQ(KitDeleteTextInput(field), 0);
    // The second delete finds no such handle, so it fails, and so does every later call on it.
    EXPECT_EQ(KitDeleteTextInput(field), -1);
    EXPECT_EQ(KitCheckTextInput(field), -1);
}

TEST_F(TextTest, FieldsFilterWhatIsTyped)
{
    struct Case {
        const char* what;
        int maxBytes, singleByte, digits;
        const char* typedUtf8;
        const char* expectUtf8;
    };
    const Case cases[] = {
        {"printable ASCII only", 12, 1, 0, "a\tb\x7F" "c~ ", "abc~ "},
        {"no double-byte in a single-byte field", 12, 1, 0, "aあb", "ab"},
        {"digits only", 8, 1, 1, "a1b2 3", "123"},
        {"double-byte becomes Shift-JIS", 12, 0, 0, "aあ", "aあ"},
        {"a character that does not fit is dropped whole", 2, 0, 0, "aあb", "ab"},
        {"exactly full", 3, 0, 0, "aあ", "aあ"},
        {"no Shift-JIS form: dropped", 12, 0, 0, "x\xF0\x9F\x98\x80y", "xy"},
        {"broken UTF-8 is skipped", 12, 0, 0, "p\xE3\x81q", "pq"},
    };
    // Each case makes its own field and deletes it at the end, so no typing carries over into the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int field = KitCreateTextInput(c.maxBytes, 0, c.singleByte, c.digits, 0);
        ASSERT_GT(field, 0);
        KitSetActiveTextInput(field);
        KitTestTypeText(c.typedUtf8);
        KitPumpMessages();
        EXPECT_EQ(KitCheckTextInput(field), 0);
        // The field holds Shift-JIS. With a 2-byte limit, "a" takes 1 byte, "あ" would need 2 more
        // and is dropped whole, and "b" still fits.
        EXPECT_EQ(FieldText(field), Sjis(c.expectUtf8));
        KitDeleteHandle(field);
    }
}

TEST_F(TextTest, BackspaceRemovesWholeCharacters)
{
    int field = KitCreateTextInput(12, 0, 0, 0, 0);
    KitSetActiveTextInput(field);
    KitTestTypeText("abあ");
    KitPumpMessages();
    // A check follows every pump here, as in the test of the same frame asked twice, where the
    // check is what hands the frame's input to the field.
    KitCheckTextInput(field);
    // "あ" is two Shift-JIS bytes, and one Backspace takes both of them.
    Press(kBackspace);
    KitCheckTextInput(field);
    EXPECT_EQ(FieldText(field), "ab");
    Press(kBackspace);
    KitCheckTextInput(field);
    Press(kBackspace);
    KitCheckTextInput(field);
    // A fourth Backspace on the empty field leaves it empty and does not fail.
    Press(kBackspace); // on an empty field: nothing
    KitCheckTextInput(field);
    EXPECT_EQ(FieldText(field), "");
}

TEST_F(TextTest, EscapeCancelsOnlyWhenTheFieldAllowsIt)
{
    int keeps = KitCreateTextInput(12, 0, 1, 0, 0);
    KitSetActiveTextInput(keeps);
    // This field was made with cancelling off, so Escape leaves it still taking input.
    Press(kEsc);
    EXPECT_EQ(KitCheckTextInput(keeps), 0);

    int cancels = KitCreateTextInput(12, 1, 1, 0, 0);
    KitSetActiveTextInput(cancels);
    KitTestTypeText("abc");
    Press(kEsc);
    // With cancelling on, Escape ends the field with 2 even though text was typed.
    EXPECT_EQ(KitCheckTextInput(cancels), 2);
}

TEST_F(TextTest, OnlyTheActiveFieldTypesAndOldTypingCanBeDropped)
{
    int a = KitCreateTextInput(12, 0, 1, 0, 0);
    int b = KitCreateTextInput(12, 0, 1, 0, 0);
    KitTestTypeText("before");
    // "before" was typed while no field was active, and clearing it keeps it out of field b.
    EXPECT_EQ(KitClearCharBuffer(), 0);
    KitSetActiveTextInput(b);
    KitTestTypeText("xy");
    KitPumpMessages();
    // The same frame asked twice takes the typing once.
    EXPECT_EQ(KitCheckTextInput(a), 0);
    EXPECT_EQ(KitCheckTextInput(b), 0);
    EXPECT_EQ(KitCheckTextInput(b), 0);
    EXPECT_EQ(FieldText(a), "");
    EXPECT_EQ(FieldText(b), "xy");

    // -1 makes no field active, so the typing and Enter that follow reach neither field.
    EXPECT_EQ(KitSetActiveTextInput(-1), 0);
    KitTestTypeText("z");
    Press(kEnter);
    EXPECT_EQ(KitCheckTextInput(b), 0) << "an inactive field ignores Enter";
    EXPECT_EQ(FieldText(b), "xy");
    // A handle that was never made cannot become active.
    EXPECT_EQ(KitSetActiveTextInput(12345), -1);
}

TEST_F(TextTest, FieldArgumentsAndHandles)
{
    // The byte limit is checked: zero, a negative size and 100000 are all refused.
    EXPECT_EQ(KitCreateTextInput(0, 0, 1, 0, 0), -1);
    EXPECT_EQ(KitCreateTextInput(-5, 0, 1, 0, 0), -1);
    EXPECT_EQ(KitCreateTextInput(100000, 0, 1, 0, 0), -1);
    int field = KitCreateTextInput(12, 0, 1, 0, 0);
    ASSERT_GT(field, 0);
    // KitDeleteHandle removes a text field too, and every call on it afterwards answers -1.
    EXPECT_EQ(KitDeleteHandle(field), 0);
    char buffer[16] = "junk";
    EXPECT_EQ(KitGetTextInputString(buffer, field), -1);
    // A failed read still writes an empty string into the buffer.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(KitGetTextInputString(nullptr, field), -1);
    EXPECT_EQ(KitDrawTextInput(300, 240, field), -1);
    EXPECT_EQ(KitSetActiveTextInput(field), -1);
}

TEST_F(TextTest, GoldenTextInputField)
{
    int field = KitCreateTextInput(12, 0, 1, 0, 0);
    KitSetActiveTextInput(field);
    KitTestTypeText("MyReplay 07");
    KitPumpMessages();
    // A fixed background keeps the golden frame's pixels around the field the same on every run.
    texttest::FillCanvas(0x202830);
    EXPECT_EQ(KitDrawTextInput(300, 240, field), 0);
    // TextTest has already checked the pinned font files, so a mismatch here points at the drawing
    // rather than the fonts.
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("text", "text_input"));
}

} // namespace
