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

bool AllDigits(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text.GetAt(i) < '0' || text.GetAt(i) > '9') return false;
    }
    return true;
}

// Number texts of a whole date and time.
bool IsMoment(const CString& date, const CString& time)
{
    return date.GetLength() == 8 && time.GetLength() == 6 && AllDigits(date + time);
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

KillLogStart KillLogStartOf(const CString& header)
{
    KillLogStart start;
    StampNumbers(header, 0, start.date, start.time);
    if (!IsMoment(start.date, start.time)) return {};
    return start;
}

namespace {

// Reads records until the file ends, its format breaks or the store step fails. A reading
// that goes on later begins where nothing read before is still pending: right after a record
// that left no separator behind. Every accepted record is such a point, so a later reading
// never meets a stored record again; it may read again records that were not accepted.
class RecordReader {
public:
    RecordReader(CStdioFile& file, const CString& defaultNick, int joinMultiple,
                 const KillStoreStep& store, KillLogSession& session)
        : m_file(file),
          m_defaultNick(defaultNick),
          m_join(joinMultiple != 0 && !defaultNick.IsEmpty()),
          m_store(store),
          m_session(session)
    {
    }

    // False when the store step failed.
    bool Read(KillLogReadOn& readOn);

private:
    enum class End { File, Break, StoreFailed };
    End ReadRecords();
    void MarkResumePoint()
    {
        m_resumeAt = m_file.Position();
        m_resumeDate = m_session.strToDate;
        m_resumeTime = m_session.strToTime;
    }

    CStdioFile& m_file;
    const CString& m_defaultNick;
    const bool m_join;
    const KillStoreStep& m_store;
    KillLogSession& m_session;
    std::uint64_t m_resumeAt = 0;
    CString m_resumeDate;
    CString m_resumeTime;
};

bool RecordReader::Read(KillLogReadOn& readOn)
{
    MarkResumePoint();
    const End end = ReadRecords();
    readOn.resumeAt = m_resumeAt;
    // A log that may still grow ends, for now, with its last record read whole.
    if (!readOn.finished && end != End::StoreFailed) {
        m_session.strToDate = m_resumeDate;
        m_session.strToTime = m_resumeTime;
    }
    return end != End::StoreFailed;
}

RecordReader::End RecordReader::ReadRecords()
{
    CString pending;
    for (;;) {
        if (pending.IsEmpty() && !ReadLogLine(m_file, pending)) return End::File;
        if (!IsSeparatorLine(pending)) return End::Break;
        KillRecord record;
        StampNumbers(pending, 4, record.strDate, record.strTime);
        // A separator whose moment is no moment (a letter in it, after a disk fault) does not
        // end the session: as the last one read so far it would make the session's row
        // unstorable, and a log read in pieces would fail where the whole file does not.
        if (IsMoment(record.strDate, record.strTime)) {
            m_session.strToDate = record.strDate;
            m_session.strToTime = record.strTime;
        }

        CString* lines[] = {&record.strKiller, &record.strVictim, &record.strWeapon};
        for (CString* line : lines) {
            if (!ReadLogLine(m_file, *line)) return End::File;
            if (line->IsEmpty()) return End::Break;
        }
        CleanNick(record.strKiller);
        CleanNick(record.strVictim);
        CleanWeapon(record.strWeapon);
        if (m_join) {
            JoinNick(record.strKiller, m_defaultNick);
            JoinNick(record.strVictim, m_defaultNick);
        }
        if (IsAccepted(record)) {
            if (!m_store(record)) return End::StoreFailed;
            ++m_session.nStored;
        }
        pending = NextPending(record);
        if (pending.IsEmpty()) MarkResumePoint();
    }
}

}  // namespace

bool ParseKillLog(CStdioFile& file, const CString& defaultNick, int joinMultiple,
                  const KillStoreStep& store, KillLogSession& session)
{
    KillLogReadOn whole;
    return ParseKillLog(file, defaultNick, joinMultiple, store, session, whole);
}

bool ParseKillLog(CStdioFile& file, const CString& defaultNick, int joinMultiple,
                  const KillStoreStep& store, KillLogSession& session, KillLogReadOn& readOn)
{
    session = KillLogSession();
    if (readOn.fromStart) {
        const std::uint64_t start = file.Position();
        const bool header = ReadLogLine(file, session.strHeader);
        StampNumbers(session.strHeader, 0, session.strFromDate, session.strFromTime);
        // A log emptied while the game wrote it goes on with records and no header line.
        if (IsSeparatorLine(session.strHeader)) {
            StampNumbers(session.strHeader, 4, session.strFromDate, session.strFromTime);
            session.strHeader.Empty();
            file.Seek(start);
        }
        // A log that may still grow is read again from its start while it holds no line.
        if (!header && !readOn.finished) {
            readOn.resumeAt = 0;
            return true;
        }
    }
    return RecordReader(file, defaultNick, joinMultiple, store, session).Read(readOn);
}
