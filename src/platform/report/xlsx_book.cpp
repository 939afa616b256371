/*
 * Builds a one-sheet workbook with libxlsxwriter in a scratch directory, then corrects the number
 * texts in the finished file. writeNumber gives the library a double and remembers the exact
 * decimal text under the cell's name. save closes the workbook, reads it back and passes it
 * through WithNumberTexts, which splits the zip archive into members, swaps the values in the
 * sheet's XML and puts the archive together again. The result reaches the target path only after
 * all of that has succeeded.
 */
#include "platform/report/xlsx_book.h"

#include "platform/report/text_renderer.h"

#include <QFile>

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace tarvex::report {

namespace {

void check(lxw_error error) {
    if (error != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(error));
}

[[noreturn]] void notAWorkbook() { throw std::runtime_error("The workbook written could not be read back."); }

// Reads a little-endian number of at most 4 bytes, from the highest byte down: 50 4B 03 04 gives
// 0x04034b50. An offset outside the data throws, so the callers can follow offsets found in the
// archive without checking them first.
quint32 le(const QByteArray& bytes, qsizetype at, int size) {
    if (at < 0 || at + size > bytes.size()) notAWorkbook();
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void put(QByteArray& out, quint32 value, int size) {
    for (int i = 0; i < size; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One member of the zip archive a workbook is, as its central directory names it.
struct Member {
    QByteArray name;
    quint16 versionMade = 0, versionNeeded = 0, flags = 0, method = 0, time = 0, date = 0;
    quint32 crc = 0, packedSize = 0, size = 0, externalAttributes = 0;
    quint16 internalAttributes = 0;
    QByteArray packed;  // the member's data as stored
};

constexpr quint32 kLocalHeader = 0x04034b50, kCentralHeader = 0x02014b50, kEnd = 0x06054b50;
constexpr quint16 kStored = 0, kDeflated = 8;
constexpr quint16 kDataDescriptor = 1 << 3;

std::vector<Member> readMembers(const QByteArray& zip) {
    // The library writes no archive comment: the end record is the last 22 bytes.
    const qsizetype end = zip.size() - 22;
    if (end < 0 || le(zip, end, 4) != kEnd) notAWorkbook();
    const quint32 count = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    std::vector<Member> members;
    for (quint32 i = 0; i < count; ++i) {
        if (le(zip, at, 4) != kCentralHeader) notAWorkbook();
        Member m;
        m.versionMade = le(zip, at + 4, 2);
        m.versionNeeded = le(zip, at + 6, 2);
        // The flag says that the CRC and sizes follow the data. archive writes them in the local
        // header and puts nothing after the data, so the flag must go.
        m.flags = le(zip, at + 8, 2) & ~kDataDescriptor;
        m.method = le(zip, at + 10, 2);
        m.time = le(zip, at + 12, 2);
        m.date = le(zip, at + 14, 2);
        m.crc = le(zip, at + 16, 4);
        // The sizes come from the central directory, since a local header may leave them zero when
        // a data descriptor is used.
        m.packedSize = le(zip, at + 20, 4);
        m.size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2), extraLength = le(zip, at + 30, 2), commentLength = le(zip, at + 32, 2);
        m.internalAttributes = le(zip, at + 36, 2);
        m.externalAttributes = le(zip, at + 38, 4);
        const qsizetype local = le(zip, at + 42, 4);
        m.name = zip.mid(at + 46, nameLength);
        if (le(zip, local, 4) != kLocalHeader) notAWorkbook();
        // The local header has its own name and extra lengths, and its extra field can differ from
        // the directory's, so the start of the data is worked out from the local ones.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        // mid() would quietly return fewer bytes past the end, so a member that is cut off is
        // caught here.
        if (data + m.packedSize > zip.size()) notAWorkbook();
        m.packed = zip.mid(data, m.packedSize);
        members.push_back(std::move(m));
        // Steps to the next directory entry: 46 fixed bytes and three variable fields. The 24-byte
        // name xl/worksheets/sheet1.xml without extra field or comment makes an entry of 70 bytes.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return members;
}

QByteArray inflated(const Member& m) {
    if (m.method == kStored) return m.packed;
    if (m.method != kDeflated) notAWorkbook();
    QByteArray out(static_cast<qsizetype>(m.size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate data without the zlib header and trailer, which is
    // how a zip member is stored. deflateInto has to use the same setting.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) notAWorkbook();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m.packed.constData()));
    z.avail_in = static_cast<uInt>(m.packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The output buffer has exactly the size the directory gives, so one call must reach the end
    // of the stream and fill it; a shorter or longer result is refused.
    if (result != Z_STREAM_END || z.total_out != m.size) notAWorkbook();
    return out;
}

void deflateInto(Member& m, const QByteArray& text) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) notAWorkbook();
    // deflateBound gives the largest size the packed text can take, so a single Z_FINISH call is
    // enough and any result but Z_STREAM_END is an error.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(text.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    const uLong written = z.total_out;
    deflateEnd(&z);
    if (result != Z_STREAM_END) notAWorkbook();
    out.truncate(static_cast<qsizetype>(written));
    m.method = kDeflated;
    m.packed = out;
    m.packedSize = static_cast<quint32>(out.size());
    m.size = static_cast<quint32>(text.size());
    // The CRC is taken over the unpacked text, not over the packed bytes.
    m.crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(text.constData()), static_cast<uInt>(text.size())));
}

QByteArray archive(const std::vector<Member>& members) {
    QByteArray out, directory;
    for (const Member& m : members) {
        // Writes the fields both kinds of header share in the same order; the central one adds the
        // version made by, the comment length, disk, attributes and the member's offset.
        const auto header = [&](QByteArray& to, bool central) {
            put(to, central ? kCentralHeader : kLocalHeader, 4);
            if (central) put(to, m.versionMade, 2);
            put(to, m.versionNeeded, 2);
            put(to, m.flags, 2);
            put(to, m.method, 2);
            put(to, m.time, 2);
            put(to, m.date, 2);
            put(to, m.crc, 4);
            put(to, m.packedSize, 4);
            put(to, m.size, 4);
            put(to, static_cast<quint32>(m.name.size()), 2);
            put(to, 0, 2);  // no extra field
            if (central) {
                put(to, 0, 2);  // no comment
                put(to, 0, 2);  // disk 0
                put(to, m.internalAttributes, 2);
                put(to, m.externalAttributes, 4);
                put(to, static_cast<quint32>(out.size()), 4);
            }
            to += m.name;
        };
        // The directory entry must come first: it records out.size() as the member's offset, which
        // is right only until the local header is appended.
        header(directory, true);
        header(out, false);
        out += m.packed;
    }
    // Taken before the directory is appended, as the end record must point to its first byte.
    const auto directoryAt = static_cast<quint32>(out.size());
    out += directory;
    put(out, kEnd, 4);
    put(out, 0, 4);  // this disk, the directory's disk
    put(out, static_cast<quint32>(members.size()), 2);
    put(out, static_cast<quint32>(members.size()), 2);
    put(out, static_cast<quint32>(directory.size()), 4);
    put(out, directoryAt, 4);
    put(out, 0, 2);  // no comment
    return out;
}

// The sheet's text with the value of each named number cell (<c r="B3" s="1"><v>...</v></c>) replaced.
QByteArray sheetWithNumbers(const QByteArray& sheet, const std::map<QByteArray, QByteArray>& numbers) {
    static const QByteArray kCell = "<c r=\"", kValue = "<v>", kValueEnd = "</v>";
    QByteArray out;
    out.reserve(sheet.size());
    // Everything before this position has already been copied to the output.
    qsizetype from = 0;
    for (qsizetype at = sheet.indexOf(kCell); at >= 0; at = sheet.indexOf(kCell, from)) {
        const qsizetype nameAt = at + kCell.size();
        const qsizetype nameEnd = sheet.indexOf('"', nameAt);
        const qsizetype tagEnd = sheet.indexOf('>', nameAt);
        if (nameEnd < 0 || tagEnd < 0) notAWorkbook();
        const auto number = numbers.find(sheet.mid(nameAt, nameEnd - nameAt));
        // A cell written over as text (t="s") or left blank keeps what the library wrote.
        const QByteArrayView tag = QByteArrayView(sheet).sliced(at, tagEnd - at);
        // The tag view stops before the ">", so a self-closing cell ends in "/" here.
        if (number == numbers.end() || tag.endsWith('/') || tag.contains(" t=\"") ||
            !QByteArrayView(sheet).sliced(tagEnd + 1).startsWith(kValue)) {
            out += QByteArrayView(sheet).sliced(from, tagEnd + 1 - from);
            from = tagEnd + 1;
            continue;
        }
        const qsizetype valueAt = tagEnd + 1 + kValue.size();
        const qsizetype valueEnd = sheet.indexOf(kValueEnd, valueAt);
        if (valueEnd < 0) notAWorkbook();
        // Copies up to and including <v>, then puts in the new text and goes on from </v>, leaving
        // out the old value. For B3 with 8.12, <v>8.119999999999999</v> becomes <v>8.12</v>.
        out += QByteArrayView(sheet).sliced(from, valueAt - from);
        out += number->second;
        from = valueEnd;
    }
    out += QByteArrayView(sheet).sliced(from);
    return out;
}

}  // namespace

QByteArray WithNumberTexts(const QByteArray& workbook, const QByteArray& part,
                           const std::map<QByteArray, QByteArray>& numbers) {
    // Without numbers the bytes go back as they came, without being read as an archive.
    if (numbers.empty()) return workbook;
    std::vector<Member> members = readMembers(workbook);
    bool found = false;
    for (Member& m : members)
        if (m.name == part) {
            // Only the named part is unpacked and packed again; the other members keep their
            // packed data.
            deflateInto(m, sheetWithNumbers(inflated(m), numbers));
            found = true;
        }
    if (!found) notAWorkbook();
    return archive(members);
}

XlsxBook::XlsxBook(const QString& sheetName) {
    if (!scratch_.isValid()) throw std::runtime_error(scratch_.errorString().toStdString());
    // The library writes to a file name of its own; save puts the finished workbook at the target whole.
    work_ = scratch_.filePath(QStringLiteral("book.xlsx"));
    book_ = workbook_new(QFile::encodeName(work_).constData());
    if (!book_) throw std::runtime_error("The workbook could not be created.");
    sheet_ = workbook_add_worksheet(book_, sheetName.toUtf8().constData());
    if (!sheet_) {
        // The destructor does not run when a constructor throws, so the book is closed here.
        workbook_close(book_);
        throw std::runtime_error("The workbook's sheet could not be added.");
    }
}

XlsxBook::~XlsxBook() {
    // A book that was never saved is closed to free the library's memory; its file goes with the
    // scratch directory, which is destroyed after this body.
    if (book_) workbook_close(book_);
}

void XlsxBook::writeNumber(lxw_row_t row, lxw_col_t col, const Decimal& value, lxw_format* format) {
    check(worksheet_write_number(sheet_, row, col, value.toDouble(), format));
    char name[LXW_MAX_CELL_NAME_LENGTH];
    // Rows and columns count from 0, so row 2, column 1 is "B3", the name the sheet's XML uses.
    // Writing a number to the same cell again replaces its text.
    lxw_rowcol_to_cell(name, row, col);
    numbers_[QByteArray(name)] = value.toExactText().toLatin1();
}

void XlsxBook::save(const QString& path) {
    // The pointer is cleared before closing because workbook_close frees the book even when it
    // fails, and the destructor must not close it again. Save once, and do not use book() or
    // sheet() afterwards.
    lxw_workbook* book = std::exchange(book_, nullptr);
    check(workbook_close(book));
    QFile file(work_);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    saveFileBytes(path, WithNumberTexts(file.readAll(), "xl/worksheets/sheet1.xml", numbers_));
}

}  // namespace tarvex::report
