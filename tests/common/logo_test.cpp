/*
 * Tests storing a logo in a database table, and the two windows that do it, FrmLogo and LogoImp. A
 * picture goes from a file on disk through ImportLogo or StoreLogo into a bytea column, and
 * LoadLogo gives the bytes back for comparison. The fixture supplies a test company with its
 * session and scripted user interface, and a temporary folder for the files. The windows are
 * driven through widgets found by object name, so renaming Text1, Command1, Command2 or Picture1
 * breaks these tests.
 */
#include "common/logo.h"
#include "common/logo_window.h"

#include "common/db_helpers.h"
#include "support/std_text.h"
#include "support/test_company.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace tarvex {
namespace {

// Tests call this again with the same colour and width to get the expected bytes, so they rely on
// Qt encoding equal pictures identically.
QByteArray pngBytes(QRgb colour, int width) {
    QImage image(width, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every byte value, NUL and quote and backslash included: bytea must keep them all.
QByteArray everyByte() {
    QByteArray bytes;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

class Logo : public ::testing::Test {
protected:
    Session& s() { return company.session(); }
    test::ScriptedUi& ui() { return company.ui(); }
    // Writing under a name used before replaces the content. f closes when the function returns,
    // so the bytes are written out before a caller opens the path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    long long rows() { return company.db().scalar("SELECT count(*) FROM " + company.table("LOGO")).toLongLong(); }
    void dropTable() { company.db().exec("DROP TABLE IF EXISTS " + company.table("LOGO")); }

    test::TestCompany company;
    QTemporaryDir dir;
};

TEST_F(Logo, ImportRoundTripsTheFileByteForByteIntoANewTable) {
    // With the table gone, the first import has to create it; the second round finds it there and
    // has to replace the row.
    dropTable();
    const QByteArray png = pngBytes(qRgb(200, 10, 10), 4);
    for (const QByteArray& bytes : {everyByte(), png}) {
        ImportLogo(s(), file("logo.bin", bytes));
        EXPECT_EQ(LoadLogo(s()), bytes);
        EXPECT_EQ(rows(), 1);  // importing again leaves one row, holding the latest picture
    }
    // The schema is the part of the qualified name before the dot, without its quotes. PostgreSQL
    // folds unquoted names to lower case, hence logo in the catalogue query.
    EXPECT_EQ(str(company.db().scalarText(
                  "SELECT data_type FROM information_schema.columns WHERE table_schema = $1::text "
                  "AND table_name = 'logo' AND column_name = 'logo'",
                  {company.table("x").section('.', 0, 0).remove('"')})),
              "bytea");
}

TEST_F(Logo, AFailedImportKeepsTheLogoStoredBefore) {
    const QByteArray before = pngBytes(qRgb(0, 0, 255), 2);
    ImportLogo(s(), file("before.png", before));

    const struct {
        const char* what;
        QString path;
    } unreadable[] = {{"empty path", QString()}, {"no such file", dir.filePath("missing.png")}, {"a folder", dir.path()}};
    for (const auto& c : unreadable) {
        EXPECT_THROW(ImportLogo(s(), c.path), std::runtime_error) << c.what;
        EXPECT_EQ(LoadLogo(s()), before) << c.what;
    }

    // The table is emptied and refilled in one transaction: a row the database refuses rolls the emptying back.
    company.db().exec("ALTER TABLE " + company.table("LOGO") + " ADD CONSTRAINT small CHECK (length(LOGO) < 100)");
    // These 500 bytes are no picture; the import does not look at the format, and it is the CHECK
    // that refuses them. Adding the constraint also tested the row already stored, so before has
    // to stay under 100 bytes.
    EXPECT_THROW(ImportLogo(s(), file("large.png", QByteArray(500, 'x'))), DbError);
    EXPECT_EQ(LoadLogo(s()), before);
    EXPECT_EQ(rows(), 1);
}

TEST_F(Logo, AnotherUserHoldingTheTableIsNamedAfterAShortWait) {
    const QByteArray before = pngBytes(qRgb(0, 0, 255), 2);
    ImportLogo(s(), file("before.png", before));
    const QString next = file("next.png", pngBytes(qRgb(0, 255, 0), 2));
    const QString table = company.table("LOGO");
    const std::string held = "Another user holds the logo table. Try again when that work is done.";

    // A lock conflict needs two sessions: this connection holds the table while s() tries to
    // write.
    Db other = company.openSecondConnection(test::uniqueName("other"));
    // A plain SELECT keeps an ACCESS SHARE lock until its transaction ends, and ACCESS EXCLUSIVE
    // is the one PostgreSQL table lock that conflicts with it, so the first case needs an import
    // that asks for that lock. The second case holds ACCESS EXCLUSIVE itself, which blocks even
    // readers.
    const struct {
        const char* why;
        QString hold;  // what the other user's open transaction has done
        std::function<void()> write;
    } cases[] = {
        {"an import waits for a report reading the logo", "SELECT LOGO FROM " + table, [&] { ImportLogo(s(), next); }},
        {"a save waits for another user's import", "LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE",
         [&] { StoreLogo(s(), next); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        other.begin();
        other.exec(c.hold);
        // DbError is caught ahead of std::runtime_error so that the database's own wording counts
        // as a failure and is not compared as the expected message.
        try {
            c.write();
            ADD_FAILURE() << "written while the table was held";
        } catch (const DbError& e) {
            ADD_FAILURE() << "the database's own text: " << str(e.text());
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), held);
        }
        // The release has to come before LoadLogo, which would otherwise wait for the exclusive
        // lock of the second case.
        other.rollback();
        EXPECT_EQ(LoadLogo(s()), before);
        // A failed write must leave no transaction open on con3, or later work there would run
        // inside it.
        EXPECT_FALSE(s().con3.inTransaction());
    }

    // The window shows the same message; once the other user is done the import goes through.
    FrmLogo window(s());
    window.findChild<QLineEdit*>("Text1")->setText(next);
    other.begin();
    other.exec("SELECT LOGO FROM " + table);
    window.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(ui().texts(), QStringList{QString::fromStdString(held)});
    other.rollback();
    // Cleared so that the next comparison sees the second attempt alone.
    ui().clear();
    window.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(ui().texts(), QStringList{"Logo is imported successfully."});
    EXPECT_EQ(LoadLogo(s()), pngBytes(qRgb(0, 255, 0), 2));
    other.close();
}

TEST_F(Logo, LoadIsEmptyWithoutATableOrARow) {
    dropTable();
    EXPECT_TRUE(LoadLogo(s()).isEmpty());
    // A table without a row must give the same empty result as no table.
    EnsureLogoTable(s());
    EXPECT_TRUE(LoadLogo(s()).isEmpty());
}

TEST_F(Logo, FrmLogoBrowsesShowsAndImports) {
    dropTable();
    FrmLogo window(s());
    EXPECT_EQ(str(window.windowTitle()), "Logo");
    const QString png = file("firm.png", pngBytes(qRgb(10, 200, 10), 6));
    // The scripted answer has to be in place before the click that asks for a file.
    ui().answerFile(png);
    window.findChild<QToolButton*>("Command1")->click();
    EXPECT_EQ(window.findChild<QLineEdit*>("Text1")->text(), png);
    EXPECT_FALSE(window.findChild<QLabel*>("Picture1")->pixmap().isNull());
    EXPECT_TRUE(ui().messages.empty());

    window.findChild<QPushButton*>("Command2")->click();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(str(ui().messages[0].text), "Logo is imported successfully.");
    EXPECT_EQ(str(ui().messages[0].caption), "");  // no caption of its own
    EXPECT_EQ(LoadLogo(s()), pngBytes(qRgb(10, 200, 10), 6));
}

TEST_F(Logo, FrmLogoShowsTheErrorsOwnText) {
    const QByteArray stored = pngBytes(qRgb(1, 2, 3), 2);
    ImportLogo(s(), file("stored.png", stored));
    FrmLogo window(s());

    ui().answerFile(file("notes.txt", "not a picture"));
    window.findChild<QToolButton*>("Command1")->click();
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_FALSE(ui().messages[0].text.isEmpty());
    EXPECT_EQ(str(ui().messages[0].caption), "");
    ui().clear();

    window.findChild<QLineEdit*>("Text1")->setText(dir.filePath("gone.png"));
    window.findChild<QPushButton*>("Command2")->click();
    ASSERT_EQ(ui().messages.size(), 1u);
    // Opening the missing file here yields the expected text from Qt, so the test does not depend
    // on the platform's wording.
    QFile gone(dir.filePath("gone.png"));
    gone.open(QIODevice::ReadOnly);
    EXPECT_EQ(str(ui().messages[0].text), str(gone.errorString()));
    EXPECT_EQ(LoadLogo(s()), stored);
}

TEST_F(Logo, LogoImpReplacesTheFirstRowOrAddsOne) {
    LogoImp window(s());
    auto* path = window.findChild<QLineEdit*>("Text1");
    // TRUNCATE fails on a missing table, so LOGO has to exist by now. Once emptied, the first
    // successful write has to add a row.
    company.db().exec("TRUNCATE " + company.table("LOGO"));

    path->setText(dir.filePath("missing.bmp"));
    window.ADDSIGN();
    EXPECT_EQ(str(ui().texts().join('|')), "File Not Found.");
    EXPECT_EQ(rows(), 0);
    // A missing file must not leave the busy state on.
    EXPECT_FALSE(ui().busy());

    const QByteArray first = pngBytes(qRgb(9, 9, 9), 3);
    path->setText(file("first.png", first));
    window.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(str(ui().texts().last()), "Logo Updated Successfully.");
    EXPECT_EQ(LoadLogo(s()), first);

    const QByteArray second = everyByte();
    path->setText(file("second.bin", second));
    // This write finds the row added through the button and replaces it, so the count stays 1.
    window.ADDSIGN();
    EXPECT_EQ(LoadLogo(s()), second);
    EXPECT_EQ(rows(), 1);
}

}  // namespace
}  // namespace tarvex
