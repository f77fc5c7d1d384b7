/*
 * Checks the global translation lookup: with no dictionary installed, TranslateText returns its
 * input, and with one installed it answers by text and context. The Translated fixture builds a
 * dictionary of three hand-written entries plus 2000 generated ones. It installs that dictionary
 * in SetUp and removes it in TearDown, so each test starts from the same global state. The tests
 * read results both through TranslateText and through the dictionary's own Find and GetCount.
 */
#include "foundation/text/MTranslation.h"
#include "foundation/text/MTranslationDictionary.h"

#include <gtest/gtest.h>

TEST(TranslateText, WithoutADictionaryReturnsTheTextUnchanged)
{
    // Clears any dictionary left installed, because every expectation below relies on no lookup
    // taking place.
    MSetTranslationDictionary(nullptr);
    // The texts include an empty one and one with a placeholder and non-ASCII bytes, so
    // pass-through is checked for each kind.
    const char* texts[] = {"Index out of range.", "", "Cancel", "Caf\xC3\xA9 {0}"};
    for (const char* t : texts) {
        const MString text = MString::FromUTF8(t);
        EXPECT_EQ(TranslateText(text).ToUTF8(), t);
        // Passing a context changes nothing when there is no dictionary to look in.
        EXPECT_EQ(TranslateText(text, MString("menu")).ToUTF8(), t);
    }
}

class Translated : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* d = new MTranslationDictionary;
        // An entry with an empty context is found only by a lookup whose context is also empty, as
        // the Cancel/dialog case shows.
        d->Add(MString("Cancel"), MString(), MString::FromUTF8("Abbrechen"));
        // The same text under two contexts makes two separate entries, each with its own
        // translation.
        d->Add(MString("Open"), MString("menu"),
               MString::FromUTF8("\xC3\x96"
                                 "ffnen"));
        d->Add(MString("Open"), MString("button"), MString::FromUTF8("Auf"));
        // Many entries, so that buckets hold several and the binary search has work.
        for (int i = 0; i < 2000; ++i)
            d->Add(MString("text ") + MString::FromInt64(i), MString::FromInt64(i % 3),
                   MString("T") + MString::FromInt64(i));
        // The dictionary is installed only after every entry has been added.
        MSetTranslationDictionary(d);
    }
    // Removing the dictionary keeps it from reaching the tests that run after this fixture.
    void TearDown() override { MSetTranslationDictionary(nullptr); }
};

TEST_F(Translated, HitsAndMisses)
{
    struct Case {
        const char* text;
        const char* context;
        const char* expected;
    };
    // Generated entry i has the text "text i", the context i % 3 and the translation "Ti". So
    // "text 1234" is found under context "1" (1234 % 3 = 1) and missed under "2", and "text 2000"
    // is one past the last index.
    const Case cases[] = {
        {"Cancel", "", "Abbrechen"},
        {"Cancel", "dialog", "Cancel"},
        {"Open", "menu",
         "\xC3\x96"
         "ffnen"},
        {"Open", "button", "Auf"},
        {"Open", "", "Open"},
        {"Close", "", "Close"},
        {"cancel", "", "Abbrechen"}, // keys compare as strings compare: ASCII case ignored
        {"text 1234", "1", "T1234"},
        {"text 1234", "2", "text 1234"},
        {"text 0", "0", "T0"},
        {"text 1999", "1", "T1999"},
        {"text 2000", "2", "text 2000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateText(MString::FromUTF8(c.text), MString::FromUTF8(c.context)).ToUTF8(), c.expected)
            << c.text << " / " << c.context;
    EXPECT_EQ(TranslateText(MString("Cancel")).ToUTF8(), "Abbrechen") << "the context defaults to empty";
}

TEST_F(Translated, EveryEntryIsFoundAndAddingAKeyAgainReplaces)
{
    MTranslationDictionary* d = MGetTranslationDictionary();
    ASSERT_NE(d, nullptr);
    // The three hand-written entries plus the 2000 generated ones, which all have distinct keys.
    EXPECT_EQ(d->GetCount(), 2003);
    for (int i = 0; i < 2000; ++i) {
        // Find is called directly rather than through TranslateText, so a miss shows as nullptr
        // instead of the text echoed back.
        const MString* t = d->Find(MString("text ") + MString::FromInt64(i), MString::FromInt64(i % 3));
        ASSERT_NE(t, nullptr) << i;
        ASSERT_EQ(t->ToUTF8(), (MString("T") + MString::FromInt64(i)).ToUTF8());
    }
    // "CANCEL" matches "Cancel" because ASCII case is ignored. The count therefore stays 2003 and
    // the old translation is replaced.
    d->Add(MString("CANCEL"), MString(), MString::FromUTF8("Nein"));
    EXPECT_EQ(d->GetCount(), 2003);
    EXPECT_EQ(TranslateText(MString("Cancel")).ToUTF8(), "Nein");
}
