#include "import/kill_log_parser.h"

namespace {

constexpr int kSeparatorLength = 21;
constexpr int kMaxStoredLength = 64;
// No line the parser looks at needs more than a separator or a 64-character field with
// some blanks around it; a longer line is cut here so that one huge line cannot take
// the memory of the whole file.
constexpr size_t kMaxLineLength = 4096;

// The date and time number texts of a line whose yy-mm-dd hh:mm:ss stamp begins at
// `first`; pieces beyond the end of a short line come out short or empty.
void StampNumbers(const CString& line, int first, CString& date, CString& time)
{
    date = "20" + line.Mid(first, 2) + line.Mid(first + 3, 2) + line.Mid(first + 6, 2);
    time = line.Mid(first + 9, 2) + line.Mid(first + 12, 2) + line.Mid(first + 15, 2);
}

// The number the leading digits form; the date texts are at most eight characters, so
// the count of digits is bounded to keep the value in range whatever the text.
long LeadingNumber(const CString& text)
{
    long value = 0;
    for (int i = 0; i < text.GetLength() && i < 9; ++i) {
        char ch = text.GetAt(i);
        if (ch < '0' || ch > '9') break;
        value = value * 10 + (ch - '0');
    }
    return value;
}

void CleanNick(CString& nick)
{
    nick.Remove('|');
    nick.Remove('\'');
    nick.Trim();
    nick = nick.Left(kMaxStoredLength);
}

void CleanWeapon(CString& weapon)
{
    weapon.Trim();
    weapon = weapon.Left(kMaxStoredLength);
}

void JoinNick(CString& nick, const CString& defaultNick)
{
    if (nick.GetLength() >= defaultNick.GetLength() &&
        nick.Left(defaultNick.GetLength()) == defaultNick)
        nick = defaultNick;
}

bool IsAccepted(const KillRecord& record)
{
    long date = LeadingNumber(record.strDate);
    const CString* texts[] = {&record.strKiller, &record.strVictim, &record.strWeapon};
    for (const CString* text : texts) {
        if (text->IsEmpty() || IsSeparatorLine(*text)) return false;
    }
    return record.strWeapon != "Selfkill" && date > 19000000 && date < 30000000;
}

// The latest separator among the record's lines starts the next record.
CString NextPending(const KillRecord& record)
{
    const CString* latestFirst[] = {&record.strWeapon, &record.strVictim, &record.strKiller};
    for (const CString* line : latestFirst) {
        if (IsSeparatorLine(*line)) return *line;
    }
    return CString();
}

}  // namespace

bool ReadLogLine(CStdioFile& file, CString& line)
{
    if (!file.ReadString(line, kMaxLineLength)) {
        line.Empty();
        return false;
    }
    // A NUL byte would end a value wherever it travels as C text (the SQL text, the driver,
    // the lists) but not in the parser's own tests; removed here, once, every step sees the
    // same value.
    line.Remove('\0');
    return true;
}

bool IsSeparatorLine(const CString& line)
{
    return line.GetLength() == kSeparatorLength && line.Left(4) == "--- ";
}

bool ParseKillLog(CStdioFile& file, const CString& defaultNick, int joinMultiple,
                  const KillStoreStep& store, KillLogSession& session)
{
    session = KillLogSession();
    ReadLogLine(file, session.strHeader);
    StampNumbers(session.strHeader, 0, session.strFromDate, session.strFromTime);
    bool join = joinMultiple != 0 && !defaultNick.IsEmpty();

    CString pending;
    for (;;) {
        if (pending.IsEmpty() && !ReadLogLine(file, pending)) return true;
        if (!IsSeparatorLine(pending)) return true;
        StampNumbers(pending, 4, session.strToDate, session.strToTime);

        KillRecord record{session.strToDate, session.strToTime, {}, {}, {}};
        CString* lines[] = {&record.strKiller, &record.strVictim, &record.strWeapon};
        for (CString* line : lines) {
            if (!ReadLogLine(file, *line) || line->IsEmpty()) return true;
        }
        CleanNick(record.strKiller);
        CleanNick(record.strVictim);
        CleanWeapon(record.strWeapon);
        if (join) {
            JoinNick(record.strKiller, defaultNick);
            JoinNick(record.strVictim, defaultNick);
        }
        if (IsAccepted(record)) {
            if (!store(record)) return false;
            ++session.nStored;
        }
        pending = NextPending(record);
    }
}
