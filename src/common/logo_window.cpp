/*
 * Two dialogs that let the user pick a picture file, preview it and store it as the logo. Browsing
 * fills the path field and the preview; storing reads the path field again and hands it to
 * ImportLogo or StoreLogo, so a typed path works without browsing. The small helpers build the
 * widgets and the arrangement both dialogs share. Errors from storing arrive as exceptions and end
 * as messages, leaving the dialog open for another try.
 */
#include "common/logo_window.h"

#include "platform/session.h"
#include "common/entry_window.h"
#include "common/logo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvex {

namespace {

// Shows the picture in the label; the reader's error text when the file is no picture it can show.
QString showPicture(QLabel* label, const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the picture's metadata, so a turned photo is shown
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return reader.errorString();
    // The picture is fitted inside the box without distortion: 640 by 200 becomes 320 by 100 in a
    // box of 320 by 200. Smaller pictures are enlarged the same way.
    label->setPixmap(QPixmap::fromImage(image).scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return {};
}

QLabel* pictureBox(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // The fixed size matters to showPicture, which scales to the label's current size; a label
    // free to grow with its pixmap would change the measure for the next picture.
    label->setFixedSize(320, 200);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QToolButton* browseButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("Command1"));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    b->setToolTip(QStringLiteral("Browse"));
    return b;
}

QPushButton* pushButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the path
    // field could then press one and start the storing.
    b->setAutoDefault(false);
    return b;
}

// The file path row, the picture and the two buttons, as both logo windows lay them out.
void layOut(QDialog* window, QLineEdit* path, QToolButton* browse, QLabel* picture, QPushButton* store,
            QPushButton* exit) {
    // Giving the window to the outer layout installs it there; the inner layouts get their owner
    // when they are added. The path field takes the spare width of its row, and the stretch pushes
    // the buttons to the right.
    auto* layout = new QVBoxLayout(window);
    auto* form = new QFormLayout;
    auto* row = new QHBoxLayout;
    row->addWidget(path, 1);
    row->addWidget(browse);
    form->addRow(QStringLiteral("File Path"), row);
    layout->addLayout(form);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(store);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
}

}  // namespace

// The widgets are children of the dialog, which deletes them. The session is held by reference and
// must outlive the window.
FrmLogo::FrmLogo(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName(QStringLiteral("FrmLogo"));
    setWindowTitle(QStringLiteral("Logo"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1 = browseButton(this);
    Picture1 = pictureBox(this, QStringLiteral("Picture1"));
    Command2 = pushButton(this, QStringLiteral("Command2"), QStringLiteral("&Import"));
    Command3 = pushButton(this, QStringLiteral("Command3"), QStringLiteral("E&xit"));
    layOut(this, Text1, Command1, Picture1, Command2, Command3);

    connect(Command1, &QToolButton::clicked, this, &FrmLogo::browse);
    connect(Command2, &QPushButton::clicked, this, &FrmLogo::import);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

void FrmLogo::browse() {
    const QString path = s_.ui().openFileName(QString(), QString(), QString());
    // A cancelled choice leaves the earlier path and preview standing.
    if (path.isEmpty()) return;
    Text1->setText(path);
    // Cleared before loading, so that a file that cannot be shown leaves an empty box and not the
    // previous picture beside the new path. The path itself stays in the field even then.
    Picture1->clear();
    const QString error = showPicture(Picture1, path);
    if (!error.isEmpty()) s_.ui().message(error);
}

void FrmLogo::import() {
    try {
        ImportLogo(s_, Text1->text());
    } catch (const std::exception& e) {
        s_.ui().message(QString::fromStdString(e.what()));
        // Leaves before the success message; the dialog stays open with the path as typed.
        return;
    }
    s_.ui().message(QStringLiteral("Logo is imported successfully."));
}

LogoImp::LogoImp(Session& s, QWidget* parent) : QDialog(parent), s_(s) {
    setObjectName(QStringLiteral("LogoImp"));
    setWindowTitle(QStringLiteral("Logo"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Command1 = browseButton(this);
    Image1 = pictureBox(this, QStringLiteral("Image1"));
    Command2 = pushButton(this, QStringLiteral("Command2"), QStringLiteral("&Save"));
    Command3 = pushButton(this, QStringLiteral("Command3"), QStringLiteral("Exit"));
    layOut(this, Text1, Command1, Image1, Command2, Command3);

    connect(Command1, &QToolButton::clicked, this, &LogoImp::browse);
    connect(Command2, &QPushButton::clicked, this, &LogoImp::ADDSIGN);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    EnterAsTabFilter::installOn(this);
}

void LogoImp::browse() {
    const QString path = s_.ui().openFileName(QString(), QString(), QStringLiteral("Image Files (*.BMP)"));
    if (path.isEmpty()) return;
    Text1->setText(path);
    Image1->clear();
    const QString error = showPicture(Image1, path);
    if (error.isEmpty()) return;
    // Unlike FrmLogo, a file that cannot be shown also loses its path here, so a save straight
    // afterwards does not use it.
    Text1->clear();
    s_.ui().message(error);
}

void LogoImp::ADDSIGN() {
    UiPort& ui = s_.ui();
    ui.setBusy(true);
    bool stored = false;
    try {
        stored = StoreLogo(s_, Text1->text());
    } catch (const std::exception& e) {
        // The busy state ends before the message on both ways out, so the user is not asked to
        // answer a box while the program still shows itself as busy.
        ui.setBusy(false);
        ui.message(QString::fromStdString(e.what()));
        return;
    }
    ui.setBusy(false);
    // StoreLogo returns false only when no file exists at the path; its other failures throw and
    // were reported above.
    ui.message(stored ? QStringLiteral("Logo Updated Successfully.") : QStringLiteral("File Not Found."));
}

}  // namespace tarvex
