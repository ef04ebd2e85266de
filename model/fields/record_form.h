#pragma once
// A record form turns a template (the body of a notification e-mail, say)
// into a text about one record: "%CODE%" placeholders become the record's
// values by field code, DATL/DATS the current date, "%%" one percent sign;
// every other percent sign stays. The same growable text also serves for
// replacing texts in place.
//
//     CRecordForm form;
//     if (form.ExpandTemplate(&issue, "Summary: %summ%", -1, lookup, false) == 0)
//         Send(form.GetText());

#include <cstdint>
#include <memory>

class CItemToZaziz;
class CHVLookup;
class CNBString;

class CRecordForm {
public:
    // Results of the text operations.
    static constexpr int32_t kFormOk = 0;
    static constexpr int32_t kFormNoMemory = 1;
    static constexpr int32_t kFormNotFound = 2;
    static constexpr int32_t kFormNoBuffer = 3;
    // The longest code a placeholder can have.
    static constexpr int32_t kMaxCodeLength = 63;

    CRecordForm() = default;
    virtual ~CRecordForm() = default;
    CRecordForm(const CRecordForm&) = delete;
    CRecordForm& operator=(const CRecordForm&) = delete;

    // A length below 0 takes the template up to its NUL. The record may be
    // null (then only the form's own codes are known). With html the values
    // are escaped for markup and their line breaks become "<br>\r\n".
    int32_t ExpandTemplate(const CItemToZaziz* record, const char* templateText,
                           int32_t templateLength, CHVLookup* context, bool html);
    // DATL (long date) and DATS (short date) by their first four characters.
    virtual bool GetSpecialValue(const char* code, CNBString& value) const;

    // Starts the form's text over with a copy of the text.
    int32_t SetText(const char* text);
    int32_t AppendChar(char c);
    // A null or empty text appends nothing.
    int32_t AppendText(const char* text);
    int32_t AppendBytes(const char* bytes, int32_t n);
    // Every occurrence, found without regard to case; a replacement is never
    // searched again. A null replacement is empty.
    int32_t ReplaceAll(const char* find, const char* replacement);
    // The first occurrence at or after position, which then moves behind the
    // inserted text; kFormNotFound when there is none.
    int32_t ReplaceNext(const char* find, const char* replacement, int32_t& position);
    // The offset of the first match without regard to case at or after from,
    // or, backwards, at or before from less the text's length; -1 when absent.
    int32_t FindText(const char* text, int32_t from, bool backwards) const;

    bool HasBuffer() const { return m_pText != nullptr; }
    // Empty without a buffer.
    const char* GetText() const { return m_pText ? m_pText.get() : ""; }
    int32_t GetLength() const { return m_nLength; }

private:
    // Room for needed bytes and the NUL, grown to the next multiple of 512.
    int32_t EnsureCapacity(int64_t needed);
    int32_t StartBuffer();
    int32_t AppendValue(const CNBString& value, bool html);
    int32_t AppendOpenCode(const char* code, int32_t n);

    std::unique_ptr<char[]> m_pText;
    int32_t m_nCapacity = 0;
    int32_t m_nLength = 0;
};
