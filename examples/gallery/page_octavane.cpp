/*
 * Shows a hex editor on 4096 generated bytes, with controls for the scheme, the row length, undo
 * and redo. The controls act on the one editor the page holds, and the editor's signals come back
 * to enable the undo and redo buttons and to renew the status line. Undo, redo and the demo's
 * typing have no direct call here and are sent as key presses.
 */
#include "pages.h"

#include "varnel/widgets/scrivane/octavane.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace varnel;

namespace {

// A made-up binary file: a header, a table of little-endian numbers, some text
// and every byte value once, so that all three columns have something to show.
std::shared_ptr<QByteArray> sampleBytes()
{
    auto bytes = std::make_shared<QByteArray>();
    // The length is given because the header holds zero bytes; without it, append would stop at
    // the first one, after four letters.
    bytes->append("VRNL\x00\x01\x02\x00", 8);
    for (quint32 i = 0; i < 24; ++i) {
        // The unsigned product wraps at 32 bits. For i = 1 it is 0x9E3779B1, which the inner loop
        // writes lowest byte first, as B1 79 37 9E.
        const quint32 value = i * 2654435761u;
        for (int shift = 0; shift < 32; shift += 8)
            bytes->append(char((value >> shift) & 0xFF));
    }
    bytes->append("The quick brown fox jumps over the lazy dog. Hex editing works nibble by nibble.\n");
    for (int value = 0; value < 256; ++value)
        bytes->append(char(value));
    // The filler runs until the size is exactly 4096. Adding i >> 3 moves the pattern on by one
    // every eight bytes; without it, the filler would repeat every 256 bytes.
    for (int i = 0; bytes->size() < 4096; ++i)
        bytes->append(char((i * 37 + (i >> 3)) & 0xFF));
    return bytes;
}

void sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text = QString())
{
    // sendEvent handles the event before it returns and does not take it over, so it can live on
    // the stack. It goes straight to the target, whichever widget has the focus.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
}

class OctavanePage : public QWidget
{
public:
    OctavanePage()
    {
        auto *layout = new QVBoxLayout(this);
        auto *bar = new QHBoxLayout;
        layout->addLayout(bar);

        _editor = new QOctavane(this);
        _editor->setBytes(sampleBytes());

        auto *schemeBox = new QComboBox(this);
        schemeBox->addItems({QStringLiteral("Light scheme"), QStringLiteral("Dark scheme")});
        // Connected after the items are added, so the box's own first selection does not reach the
        // editor.
        connect(schemeBox, &QComboBox::currentIndexChanged, this,
                [this](int index) { _editor->setScheme(index == 1 ? Q_CODE_DARK : Q_CODE_LIGHT); });
        bar->addWidget(schemeBox);

        auto *columnsBox = new QComboBox(this);
        for (int columns : {8, 16, 32, 64})
            columnsBox->addItem(QStringLiteral("%1 bytes per row").arg(columns), columns);
        // Entry 1 is 16 bytes per row. It is chosen before the connection is made, so it only sets
        // what the box shows and does not call the editor.
        columnsBox->setCurrentIndex(1);
        connect(columnsBox, &QComboBox::currentIndexChanged, this, [this, columnsBox](int index) {
            _editor->setColumnCount(columnsBox->itemData(index).toInt());
        });
        bar->addWidget(columnsBox);

        // The editor has no public undo: the host presses its keys.
        auto *undo = new QPushButton(QStringLiteral("Undo"), this);
        auto *redo = new QPushButton(QStringLiteral("Redo"), this);
        // Both buttons start disabled and change only when the editor reports that there is
        // something to undo or redo.
        undo->setEnabled(false);
        redo->setEnabled(false);
        connect(_editor, &QOctavane::undoAvailable, undo, &QWidget::setEnabled);
        connect(_editor, &QOctavane::redoAvailable, redo, &QWidget::setEnabled);
        connect(undo, &QPushButton::clicked, this,
                [this] { sendKey(_editor, Qt::Key_Z, Qt::ControlModifier); });
        connect(redo, &QPushButton::clicked, this,
                [this] { sendKey(_editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); });
        bar->addWidget(undo);
        bar->addWidget(redo);

        auto *demo = new QPushButton(QStringLiteral("Demo"), this);
        demo->setObjectName(QStringLiteral("gallery-demo"));
        demo->setToolTip(QStringLiteral("Dark scheme, a few typed digits and a selection"));
        connect(demo, &QPushButton::clicked, this, [this, schemeBox] {
            // Going through the box changes the editor's scheme by the box's own handler, so the
            // two stay in step.
            schemeBox->setCurrentIndex(schemeBox->currentIndex() == 1 ? 0 : 1);
            _editor->setFocus();
            _editor->setCursorPos(0, 0);
            // The key codes of the letters are consecutive, so the distance from 'c' gives the
            // key: 'a' is Key_C - 2, which is Key_A, and 'f' is Key_C + 3, which is Key_F. This
            // holds for letters only, not for the digits 0 to 9.
            for (const QChar digit : QStringLiteral("cafe"))
                sendKey(_editor, Qt::Key_C + (digit.unicode() - 'c'), Qt::NoModifier, QString(digit));
            // In the sample, byte 0x68 (104) follows 8 header bytes and 24 * 4 number bytes, so it
            // is the first letter of the sentence. Byte 0x7A (122) is the x of "fox".
            _editor->setCursorPos(0x68, 1);
            _editor->setCursorPos(0x7A, 0, true);
        });
        bar->addStretch();
        bar->addWidget(demo);

        layout->addWidget(_editor, 1);
        auto *status = new QLabel(this);
        layout->addWidget(status);
        const auto showStatus = [this, status] {
            // The state is read from the editor and not from signal arguments, so one function
            // serves both signals and the first call below.
            const QHexPosition at = _editor->cursorPos();
            QString text = QStringLiteral("Cursor: byte %1, nibble %2").arg(at.byte).arg(at.nibble);
            if (const auto bytes = _editor->byteSelection())
                text += QStringLiteral("   Selection: bytes %1 to %2").arg(bytes->first).arg(bytes->second);
            status->setText(text + QStringLiteral("   (%1 bytes)").arg(_editor->bytes()->size()));
        };
        connect(_editor, &QOctavane::cursorPositionChanged, this, showStatus);
        connect(_editor, &QOctavane::selectionChanged, this, showStatus);
        // No signal has come yet, so the label needs this call for its first text.
        showStatus();
    }

private:
    QOctavane *_editor;
};

} // namespace

QWidget *createOctavanePage()
{
    return new OctavanePage;
}
