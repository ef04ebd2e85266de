#include "common/nb_string.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// The raw block must always agree with the length field.
void ExpectFramed(const CNBString& s) {
    ASSERT_NE(s.GetData(), nullptr);
    ASSERT_GE(s.GetSize(), s.GetLength() + 2);
    EXPECT_EQ(s.GetData()[0], s.GetLength() < 255 ? s.GetLength() : 255);
    EXPECT_EQ(s.GetData()[s.GetLength() + 1], 0);
}

// ---- block layout and assignment --------------------------------------------

TEST(CNBStringBlock, LengthByteIsCutAt255) {
    for (int n : {0, 1, 254, 255, 256, 300}) {
        SCOPED_TRACE(n);
        CNBString s(std::string(n, 'x').c_str());
        EXPECT_EQ(s.GetLength(), n);
        ExpectFramed(s);
    }
}

TEST(CNBStringBlock, AssignGrowsToExactSizeAndKeepsLargerBlock) {
    CNBString s;
    s.Assign("abcdef");
    EXPECT_EQ(s.GetSize(), 8);
    s.Assign("ab");
    EXPECT_EQ(s.GetSize(), 8);
    EXPECT_EQ(Text(s), "ab");
    ExpectFramed(s);
}

TEST(CNBStringBlock, MissingTextsAndBlocks) {
    CNBString none(nullptr);
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_STREQ(none.GetText(), "");
    EXPECT_EQ(none.GetAt(0), 0);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(CNBString::IsEmpty(nullptr));

    CNBString s("abc");
    s.Assign(nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    for (int32_t i = 0; i < s.GetSize(); ++i) {
        EXPECT_EQ(s.GetData()[i], 0);
    }

    s.Assign("abc").AssignBytes(nullptr, 2);
    EXPECT_EQ(Text(s), "abc");
}

TEST(CNBStringBlock, BytesKeepEmbeddedNul) {
    CNBString s("a\0b", 3);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.GetAt(2), 'b');
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(4), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    ExpectFramed(s);

    CNBString copy(s);
    EXPECT_EQ(Text(copy), std::string("a\0b", 3));
    EXPECT_TRUE(copy.Equals(s));
}

TEST(CNBStringBlock, CopiesAreIndependent) {
    CNBString a("first");
    CNBString b(a);
    b.Append("!");
    const CNBString& self = a;
    a = self;
    EXPECT_EQ(Text(a), "first");
    EXPECT_EQ(Text(b), "first!");

    CNBString c;
    c.CopyBuffer(&b);
    EXPECT_EQ(c.GetSize(), b.GetSize());
    EXPECT_EQ(Text(c), "first!");
    c.CopyBuffer(nullptr);
    EXPECT_EQ(c.GetData(), nullptr);
    EXPECT_EQ(c.GetLength(), 0);
}

TEST(CNBStringBlock, ResetClearAndEmpty) {
    CNBString s("hello");
    s.Reset();
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetData()[1], 0);

    s.Assign("hello").Clear(40);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_GE(s.GetSize(), 41);
    for (int32_t i = 0; i < s.GetSize(); ++i) {
        EXPECT_EQ(s.GetData()[i], 0);
    }

    s.Empty();
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_STREQ(s.GetText(), "");
}

// A string's own text as the argument: a new block must not free it first.
TEST(CNBStringBlock, OwnTextAsArgument) {
    CNBString s("abcdef");
    s.Append(s.GetText());
    EXPECT_EQ(Text(s), "abcdefabcdef");

    s.Insert(s.GetText() + 6, 3);
    EXPECT_EQ(Text(s), "abcabcdefdefabcdef");

    s.Assign(s.GetText() + 12);
    EXPECT_EQ(Text(s), "abcdef");

    s.Format(2, "%s-%s", s.GetText(), s.GetText());
    EXPECT_EQ(Text(s), "abcdef-abcdef");

    s.CopyMid(s, 7, 3, false);
    EXPECT_EQ(Text(s), "abc");
    ExpectFramed(s);
}

// ---- growth -------------------------------------------------------------------

TEST(CNBStringGrowth, AppendGrowsExactlyWhileSmall) {
    CNBString s("abc");
    s.Append("de");
    EXPECT_EQ(s.GetSize(), 7);
    s.Append("").Append(nullptr);
    EXPECT_EQ(Text(s), "abcde");
    EXPECT_EQ(s.GetSize(), 7);
}

TEST(CNBStringGrowth, GrowStringReservesItsStep) {
    CNBGrowString g;
    g.Assign("abc");
    EXPECT_EQ(g.GetSize(), 3 + 2 + 512);
    for (int i = 0; i < 512; ++i) {
        g.AppendChar('x');
    }
    EXPECT_EQ(g.GetSize(), 517);
    g.Append("yy");
    EXPECT_EQ(g.GetSize(), 517 + 2 + 512);
    EXPECT_EQ(g.GetLength(), 517);
    ExpectFramed(g);

    CNBGrowString none;
    none.Assign(nullptr);
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_EQ(none.GetSize(), 514);
}

// Past the geometric threshold every append form must grow by a factor, not
// by what it adds, or building a large text is quadratic.
TEST(CNBStringGrowth, LargeTextsGrowGeometrically) {
    for (bool grow : {false, true}) {
        SCOPED_TRACE(grow);
        std::unique_ptr<CNBString> s =
            grow ? std::make_unique<CNBGrowString>() : std::make_unique<CNBString>();
        s->AppendChars('a', 200 * 1024);
        int resizes = 0;
        int32_t size = s->GetSize();
        int32_t appended = 0;
        // Stops at the first sign of per-append growth, which would take minutes.
        for (; appended < 2 * 1024 * 1024 && resizes < 40; ++appended) {
            s->AppendChar('b');
            if (s->GetSize() != size) {
                ++resizes;
                size = s->GetSize();
            }
        }
        EXPECT_LT(resizes, 40);
        EXPECT_EQ(s->GetLength(), 200 * 1024 + appended);
        ExpectFramed(*s);
    }
}

// ---- numbers --------------------------------------------------------------------

TEST(CNBStringNumbers, SetDoubleDropsTrailingZeros) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {2.5, "2.5"},     {3.0, "3"},     {0.0, "0"}, {-1.25, "-1.25"}, {123456.789, "123456.789"},
        {0.0000001, "0"}, {100.0, "100"},
    };
    for (const Case& c : cases) {
        CNBString s;
        s.SetDouble(c.v);
        EXPECT_EQ(Text(s), c.text) << c.v;
    }
}

TEST(CNBStringNumbers, SetDoubleOfHugeValueIsWhole) {
    CNBString s;
    s.SetDouble(1e300);
    EXPECT_EQ(s.GetLength(), 301);
    EXPECT_EQ(s.GetAt(0), '1');
    ExpectFramed(s);
}

TEST(CNBStringNumbers, IntegerForms) {
    CNBString s;
    EXPECT_EQ(Text(s.SetInt(INT32_MIN)), "-2147483648");
    EXPECT_EQ(Text(s.SetUnsigned(UINT32_MAX)), "4294967295");
    EXPECT_EQ(Text(s.SetShort(-32768)), "-32768");
    EXPECT_EQ(Text(s.SetUShort(65535)), "65535");

    s.Assign("n=");
    s.AppendInt(-7).AppendChar(',').AppendUnsigned(7).AppendChar(',');
    s.AppendShort(-1).AppendChar(',').AppendUShort(65535).AppendChar(',');
    s.AppendDouble(0.1).AppendChar(',').AppendDouble(1e6).AppendChar(',').AppendDouble(2.5);
    EXPECT_EQ(Text(s), "n=-7,7,-1,65535,0.1,1e+06,2.5");
}

TEST(CNBStringNumbers, Parsing) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42}, {"  -17xyz", -17},          {"abc", 0},
        {"", 0},    {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        CNBString s(c.text);
        EXPECT_EQ(s.ToInt(), c.value) << c.text;
        EXPECT_EQ(s.ToLong(), c.value) << c.text;
        EXPECT_EQ(s.ParseLong(), c.value) << c.text;
    }
    EXPECT_DOUBLE_EQ(CNBString("2.5e1").ToDouble(), 25.0);
    EXPECT_EQ(CNBString().ToInt(), 0);
    EXPECT_EQ(CNBString().ToDouble(), 0.0);
}

TEST(CNBStringNumbers, FormatLongerThanRoomGrows) {
    std::string big(300, 'z');
    CNBString s;
    s.Format(4, "<%s>", big.c_str());
    EXPECT_EQ(Text(s), "<" + big + ">");
    ExpectFramed(s);

    s.Format(100, "%d-%s", 5, "x");
    EXPECT_EQ(Text(s), "5-x");
    EXPECT_GE(s.GetSize(), 102);
    ExpectFramed(s);
}

// ---- comparing ------------------------------------------------------------------

TEST(CNBStringCompare, ShorterFirstThenBytes) {
    struct Case {
        const char* a;
        const char* b;
        bool ignoreCase;
        int32_t result;
    } cases[] = {
        {"b", "aa", false, -1},   {"aa", "b", false, 1},    {"ABC", "abc", false, -1},
        {"ABC", "abc", true, 0},  {"", "", false, 0},       {"abc", "abd", false, -1},
        {"z", "a", false, 1},     {"\xE9", "a", false, 1},  {"\xE9", "\xC9", true, 0},
        {"abc", "ABD", true, -1}, {"abc", "abc", false, 0}, {"x", "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        CNBString a(c.a);
        CNBString b(c.b);
        EXPECT_EQ(a.Compare(c.b, c.ignoreCase), c.result);
        EXPECT_EQ(a.CompareString(b, c.ignoreCase), c.result);
    }
    EXPECT_EQ(CNBString("a").Compare(nullptr), 1);
    EXPECT_EQ(CNBString().CompareString(nullptr), 1);
    EXPECT_TRUE(CNBString("abc") == "abc");
    EXPECT_FALSE(CNBString("abc").Equals(CNBString("ABC")));
}

TEST(CNBStringCompare, CompareTextICmp) {
    EXPECT_EQ(CompareTextICmp(nullptr, nullptr), 0);
    EXPECT_EQ(CompareTextICmp(nullptr, ""), -1);
    EXPECT_EQ(CompareTextICmp("", nullptr), 1);
    EXPECT_EQ(CompareTextICmp("Hello", "hELLO"), 0);
    EXPECT_EQ(CompareTextICmp("a", "z"), -1);
    EXPECT_EQ(CompareTextICmp("abc", "ab"), 1);
    EXPECT_EQ(CompareTextICmp("\xC0x", "\xE0X"), 0);
    // Folded to lower case: "_" sorts before letters.
    EXPECT_EQ(CompareTextICmp("_", "A"), -1);
}

// ---- finding ----------------------------------------------------------------------

TEST(CNBStringFind, Find) {
    struct Case {
        const char* text;
        const char* needle;
        bool ignoreCase;
        int32_t position;
    } cases[] = {
        {"hello", "ll", false, 2}, {"hello", "LL", false, -1},
        {"HeLLo", "ll", true, 2},  {"hello", "", false, -1},
        {"hi", "hit", false, -1},  {"hello", "o", false, 4},
        {"", "a", false, -1},      {"\xC9t\xE9", "\xE9T\xC9", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.needle);
        int32_t position = 99;
        CNBString s(c.text);
        EXPECT_EQ(s.Find(c.needle, position, c.ignoreCase), c.position >= 0);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(s.FindString(CNBString(c.needle), position, c.ignoreCase), c.position >= 0);
        EXPECT_EQ(position, c.position);
    }
    int32_t position = 0;
    EXPECT_FALSE(CNBString("abc").Find(nullptr, position, false));
}

TEST(CNBStringFind, FindFromCountsFromTheStart) {
    CNBString s("axbx");
    struct Case {
        int32_t start;
        int32_t position;
    } cases[] = {{2, 3}, {0, 1}, {1, 1}, {-5, 1}, {3, 3}, {4, -1}, {5, -1}};
    for (const Case& c : cases) {
        int32_t position = 99;
        EXPECT_EQ(s.FindFrom("x", c.start, position, false), c.position >= 0) << c.start;
        EXPECT_EQ(position, c.position) << c.start;
        EXPECT_EQ(s.FindStringFrom(CNBString("X"), c.start, position, true), c.position >= 0);
        EXPECT_EQ(position, c.position) << c.start;
    }
}

TEST(CNBStringFind, ReverseFindChar) {
    int32_t position = 0;
    EXPECT_TRUE(CNBString("abcabc").ReverseFindChar('b', position));
    EXPECT_EQ(position, 4);
    EXPECT_FALSE(CNBString("abc").ReverseFindChar('z', position));
    EXPECT_FALSE(CNBString().ReverseFindChar('a', position));
}

TEST(CNBStringFind, StartsAndEndsWith) {
    CNBString abc("abc");
    EXPECT_FALSE(abc.EndsWith(CNBString("abc"), false));
    EXPECT_TRUE(abc.EndsWith(CNBString("bc"), false));
    EXPECT_FALSE(abc.EndsWith(CNBString("BC"), false));
    EXPECT_TRUE(abc.EndsWith(CNBString("BC"), true));
    EXPECT_FALSE(abc.EndsWith(CNBString("ab"), false));
    EXPECT_TRUE(abc.StartsWith(CNBString("abc"), false));
    EXPECT_TRUE(abc.StartsWith(CNBString("AB"), true));
    EXPECT_FALSE(abc.StartsWith(CNBString("bc"), false));
    EXPECT_FALSE(abc.StartsWith(CNBString("abcd"), false));
    // An empty text is never found.
    EXPECT_FALSE(abc.StartsWith(CNBString(""), false));
    EXPECT_FALSE(abc.EndsWith(CNBString(""), false));
}

// ---- insert, replace, substrings ---------------------------------------------------

TEST(CNBStringEdit, InsertAndReplaceRange) {
    struct Case {
        int32_t position;
        const char* result;
    } inserts[] = {{0, "XYabc"}, {1, "aXYbc"}, {3, "abcXY"}, {9, "abcXY"}, {-2, "XYabc"}};
    for (const Case& c : inserts) {
        CNBString s("abc");
        s.Insert("XY", c.position);
        EXPECT_EQ(Text(s), c.result) << c.position;
        ExpectFramed(s);
    }
    CNBString s("abc");
    s.Insert(nullptr, 1).Insert("", 1).InsertChar('-', 1);
    EXPECT_EQ(Text(s), "a-bc");

    struct Range {
        int32_t position;
        int32_t n;
        const char* text;
        const char* result;
    } ranges[] = {
        {1, 2, "XY", "aXYde"}, {0, 0, "<", "<abcde"}, {3, 99, nullptr, "abc"},
        {9, 1, "!", "abcde!"}, {-1, 1, "", "bcde"},
    };
    for (const Range& r : ranges) {
        CNBString t("abcde");
        t.ReplaceRange(r.position, r.n, r.text);
        EXPECT_EQ(Text(t), r.result) << r.position << "," << r.n;
    }
}

TEST(CNBStringEdit, Replace) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        int32_t count;
        bool replaced;
        const char* result;
    } cases[] = {
        {"a.b.c", ".", "--", 0, true, "a--b--c"},
        {"a.b.c", ".", "", 1, true, "ab.c"},
        {"aaa", "a", "aa", 0, true, "aaaaaa"},
        {"aaaa", "aa", "b", 0, true, "bb"},
        {"abc", "x", "y", 0, false, "abc"},
        {"abc", "", "y", 0, false, "abc"},
        {"", "a", "b", 0, false, ""},
    };
    for (const Case& c : cases) {
        CNBString s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to, c.count), c.replaced) << c.text;
        EXPECT_EQ(Text(s), c.result) << c.text;
    }
    CNBString s("abc");
    EXPECT_FALSE(s.Replace(nullptr, "x"));
    EXPECT_FALSE(s.Replace("a", nullptr));
}

TEST(CNBStringEdit, ReplaceChar) {
    CNBString s(
        "a\xE9"
        "A\xC9");
    EXPECT_TRUE(s.ReplaceChar('a', '-', true));
    EXPECT_EQ(Text(s), "-\xE9-\xC9");
    EXPECT_TRUE(s.ReplaceChar('\xC9', '+', true));
    EXPECT_EQ(Text(s), "-+-+");
    EXPECT_FALSE(s.ReplaceChar('x', 'y'));

    s.Assign("ab,cd");
    EXPECT_TRUE(s.ReplaceChar(',', '\0'));
    EXPECT_EQ(Text(s), "ab");
    ExpectFramed(s);
}

TEST(CNBStringEdit, MidAndCopyMid) {
    CNBString s("abcdef");
    struct Case {
        int32_t position;
        int32_t n;
        const char* result;
    } cases[] = {{2, 2, "cd"}, {2, 0, "cdef"}, {2, 99, "cdef"}, {6, 1, ""}, {7, 1, nullptr}};
    for (const Case& c : cases) {
        std::unique_ptr<CNBString> mid(s.Mid(c.position, c.n));
        if (!c.result) {
            EXPECT_EQ(mid.get(), nullptr);
        } else {
            ASSERT_NE(mid, nullptr);
            EXPECT_EQ(Text(*mid), c.result);
        }
    }

    CNBString target("old");
    s.CopyMid(target, 1, 3, false);
    EXPECT_EQ(Text(target), "bcd");
    s.CopyMid(target, 1, 3, true);
    EXPECT_EQ(Text(target), "bcdef");
    s.CopyMid(target, 4, 10, false);
    EXPECT_EQ(Text(target), "ef");
    s.CopyMid(target, 99, 2, false);
    EXPECT_EQ(Text(target), "");
    s.CopyMid(target, 1, 0, false);
    EXPECT_EQ(Text(target), "");
}

// ---- trimming, case, truncation ----------------------------------------------------

TEST(CNBStringTrim, Sides) {
    struct Case {
        const char* text;
        const char* both;
        const char* left;
        const char* right;
    } cases[] = {
        {"  a b \t", "a b", "a b \t", "  a b"},
        {" \r\n\t ", "", "", ""},
        {"", "", "", ""},
        {"x", "x", "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CNBString both(c.text), left(c.text), right(c.text);
        EXPECT_EQ(Text(both.Trim()), c.both);
        EXPECT_EQ(Text(left.TrimLeft()), c.left);
        EXPECT_EQ(Text(right.TrimRight()), c.right);
        if (!both.IsEmpty()) {
            ExpectFramed(both);
            ExpectFramed(left);
        }
    }
}

TEST(CNBStringTrim, RightChars) {
    CNBString s("abc..;;");
    EXPECT_EQ(Text(s.TrimRightChars(".;")), "abc");
    EXPECT_EQ(Text(s.TrimRightChars(nullptr)), "abc");
    // A NUL byte in the text is not part of the set's terminator.
    CNBString nul("ab\0", 3);
    EXPECT_EQ(nul.TrimRightChars("x").GetLength(), 3);
}

TEST(CNBStringCase, UsesWindows1252Tables) {
    CNBString s("abc\xE9\xFF\x9A\xF7z");
    EXPECT_EQ(Text(s.MakeUpper()), "ABC\xC9\x9F\x8A\xF7Z");
    EXPECT_EQ(Text(s.MakeLower()), "abc\xE9\xFF\x9A\xF7z");
    CNBString empty;
    empty.MakeUpper().MakeLower();
    EXPECT_EQ(empty.GetLength(), 0);
}

TEST(CNBStringTruncate, PlainAndEllipsis) {
    CNBString s("abcdef");
    EXPECT_FALSE(s.Truncate(6));
    EXPECT_TRUE(s.Truncate(2));
    EXPECT_EQ(Text(s), "ab");
    ExpectFramed(s);

    struct Case {
        const char* text;
        int32_t n;
        const char* result;
    } cases[] = {
        {"abcdefgh", 2, "a..."}, {"abcdefgh", 6, "abc..."}, {"abcdefgh", 8, "abcdefgh"},
        {"abcd", 4, "abcd"},     {"abcde", 0, "a..."},
    };
    for (const Case& c : cases) {
        CNBString t(c.text);
        EXPECT_TRUE(t.TruncateWithEllipsis(c.n));
        EXPECT_EQ(Text(t), c.result) << c.text << " " << c.n;
    }
}

// ---- markup and line breaks ------------------------------------------------------

TEST(CNBStringMarkup, StripTags) {
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"a<b>c", "ac"},
        {"a<b", "a<b"},
        {"a<b<c>d", "a<bd"},
        {"a<b\nc>d", "a<b\nc>d"},
        {"<p>x</p><br/>", "x"},
        {"a>b<>c", "a>bc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        CNBString s(c.text);
        EXPECT_EQ(Text(s.StripTags()), c.result) << c.text;
    }
    CNBString nul("a<b\0c>d", 7);
    EXPECT_EQ(Text(nul.StripTags()), std::string("a<b\0c>d", 7));
}

TEST(CNBStringMarkup, LineBreaks) {
    struct Case {
        const char* text;
        const char* crlf;
        const char* cr;
    } cases[] = {
        {"a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd", "a\rb\nc\rd"},
        {"\n\r", "\r\n\r\n", "\n\r"},
        {"\r\r\n", "\r\n\r\n", "\r\r"},
        {"plain", "plain", "plain"},
    };
    for (const Case& c : cases) {
        CNBString crlf(c.text), cr(c.text);
        EXPECT_EQ(Text(crlf.ToCRLF()), c.crlf);
        EXPECT_EQ(Text(cr.CRLFToCR()), c.cr);
    }
    EXPECT_TRUE(IsLineBreakChar('\r'));
    EXPECT_TRUE(IsLineBreakChar('\n'));
    EXPECT_FALSE(IsLineBreakChar(' '));
    EXPECT_STREQ(GetCRLF(), "\r\n");
}

TEST(CNBStringMarkup, EscapeForScript) {
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"a\\b\"c'd\r\ne", "a\\\\b\\\"c\\'d\\ne"},
        {"a\nb", "a\\nb"},
        // With a CRLF present, lone line feeds stay.
        {"a\r\nb\nc", "a\\nb\nc"},
    };
    for (const Case& c : cases) {
        CNBString s(c.text);
        EXPECT_EQ(Text(s.EscapeForScript()), c.result);
    }
}

TEST(CNBStringMarkup, HtmlChars) {
    CNBString s("<a href='x'>\"&\"</a>");
    EXPECT_TRUE(s.EncodeHtmlChars());
    EXPECT_EQ(Text(s), "&lt;a href=&#39;x&#39;&gt;&quot;&&quot;&lt;/a&gt;");
    EXPECT_TRUE(s.DecodeHtmlChars());
    EXPECT_EQ(Text(s), "<a href='x'>\"&\"</a>");

    CNBString legacy("&#039;&amp;lt;");
    legacy.DecodeHtmlChars();
    EXPECT_EQ(Text(legacy), "'&amp;lt;");
    CNBString empty;
    EXPECT_TRUE(empty.EncodeHtmlChars());
}

TEST(CNBStringMarkup, EscapeXml) {
    struct Case {
        std::string text;
        const char* result;
    } cases[] = {
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"x\x01y", "xy"},
        {"\xE9", "&#233;"},
        {"\t\n\r", "\t\n\r"},
        {"\x08\x0B\x0C\x0E\x1F", ""},
        {" ~\x7F", " ~\x7F"},
        {std::string("a\0b", 3), "ab"},
        // Bytes above 127 name their Windows-1252 character.
        {"\x80", "&#8364;"},
        {"\x85\x8A\x9F", "&#8230;&#352;&#376;"},
        {"\x91\x92\x93\x94", "&#8216;&#8217;&#8220;&#8221;"},
        {"\x96\x97\x99", "&#8211;&#8212;&#8482;"},
        {"\x81\x8D\x8F\x90\x9D", "?????"},
        {"\xA0\xE9\xFF", "&#160;&#233;&#255;"},
    };
    for (const Case& c : cases) {
        CNBString s(c.text.data(), static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(Text(s.EscapeXml()), c.result) << c.text;
    }

    CNBString dq("a\"b'c<");
    EXPECT_EQ(Text(dq.EscapeXmlAttribute(true)), "a&quot;b'c&lt;");
    CNBString sq("a\"b'c<");
    EXPECT_EQ(Text(sq.EscapeXmlAttribute(false)), "a\"b&apos;c&lt;");
}

// ---- masks and passwords --------------------------------------------------------

TEST(CNBStringPassword, Masks) {
    CNBString s("abc");
    std::unique_ptr<CNBString> mask(s.GetMask());
    EXPECT_EQ(Text(*mask), "***");
    EXPECT_FALSE(s.DiffersFromMask("***"));
    EXPECT_TRUE(s.DiffersFromMask("**"));
    EXPECT_TRUE(s.DiffersFromMask("abc"));
    EXPECT_TRUE(s.DiffersFromMask(nullptr));

    s.AssignUnlessMask("***");
    EXPECT_EQ(Text(s), "abc");
    s.AssignUnlessMask("xyz");
    EXPECT_EQ(Text(s), "xyz");
    EXPECT_EQ(Text(s.MakeMask()), "***");

    EXPECT_EQ(Text(PasswordPlaceholder), "********");
    CNBString stored("secret");
    stored.AssignUnlessPlaceholder(PasswordPlaceholder);
    EXPECT_EQ(Text(stored), "secret");
    stored.AssignUnlessPlaceholder(CNBString("next"));
    EXPECT_EQ(Text(stored), "next");
}

TEST(CNBStringPassword, CheckPasswordConfirmation) {
    const char* reserved =
        "The entered password is a reserved password and cannot be used.\r\n"
        "Please enter a new password.";
    const char* retype = "You must retype and confirm the password for security purposes.";
    const char* mismatch =
        "The entered password is not the same as the confirmed password.\r\n"
        "Make sure you have typed in the correct password to confirm the password.";
    const char* ph = "********";
    struct Case {
        const char* newPassword;
        const char* confirmation;
        bool accepted;
        const char* message;
    } cases[] = {
        {ph, "", true, "untouched"},     {ph, ph, false, reserved},
        {ph, "old", true, "untouched"},  {ph, "OLD", false, retype},
        {ph, "other", false, retype},    {"new", "new", true, "untouched"},
        {"new", "New", false, mismatch}, {"new", "", false, mismatch},
        {"", "", true, "untouched"},
    };
    CNBString old("old");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.newPassword) + " / " + c.confirmation);
        CNBString message("untouched");
        CNBString newPassword(c.newPassword), confirmation(c.confirmation);
        EXPECT_EQ(CheckPasswordConfirmation(old, newPassword, confirmation, &message), c.accepted);
        EXPECT_EQ(Text(message), c.message);
        EXPECT_EQ(old.CheckPasswordConfirmation(newPassword, confirmation, nullptr), c.accepted);
    }
}

TEST(CNBStringPassword, CheckLength) {
    CNBString name("ab");
    CNBString message;
    EXPECT_TRUE(name.CheckLength(&message, "user name", 2, 20, true));
    EXPECT_TRUE(name.CheckLength(&message, "user name", 3, 20, false));
    EXPECT_EQ(Text(message), "");

    EXPECT_FALSE(name.CheckLength(&message, "user name", 3, 20, true));
    EXPECT_EQ(Text(message),
              "The user name must be between 3 and 20 character(s). "
              "Please enter a valid user name.");

    message.Assign("> ");
    EXPECT_FALSE(name.CheckLength(&message, nullptr, 0, 1, false));
    EXPECT_EQ(Text(message), "> The  cannot be larger than 1 character(s). Please enter a valid .");
    EXPECT_FALSE(name.CheckLength(nullptr, "x", 0, 1, false));
}

// ---- files --------------------------------------------------------------------------

TEST(CNBStringFile, LoadFromPathReadsWholeFile) {
    NBTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    const std::string path = temp.Path("whole");
    std::string contents(40000, 'q');
    contents[10] = '\0';
    contents += "end";
    WriteWholeFile(path, contents);

    CNBString s("before");
    EXPECT_TRUE(s.LoadFromPath(path.c_str()));
    EXPECT_EQ(Text(s), contents);
    ExpectFramed(s);
    unlink(path.c_str());

    EXPECT_FALSE(s.LoadFromPath(path.c_str()));
    EXPECT_EQ(Text(s), contents);
    EXPECT_FALSE(s.LoadFromPath(nullptr));
}

}  // namespace
