/*
 * Builds a gallery page that shows the platform's font settings, registers the library's font
 * files and lists the result, and switches the language of library and Qt texts. Choosing a
 * language replaces two application-wide translators, and retranslate() then rewrites the labels
 * that depend on them. Those translators live at namespace level, so they stay installed after the
 * page is gone and a later page finds them in place.
 */
#include "pages.h"

#include "varnel/gui/letterform_setup.h"
#include "varnel/gui/lingua_setup.h"
#include "varnel/platform.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <memory>

using namespace varnel;

namespace {

// The gallery is the host here: it registers the fonts and installs the
// translators that the library only builds.
std::unique_ptr<QTranslator> g_varnelTranslator;
// These two pointers own the translators, while QCoreApplication keeps plain pointers to them.
// Both are null until switchLanguage() has run once.
std::unique_ptr<QTranslator> g_qtTranslator;

// The old translators are taken out first, because the assignments below destroy them while the
// application would still hold their addresses. Qt searches the latest installed translator first,
// so Qt's own is asked before the library's.
void switchLanguage(const QLocale &locale)
{
    for (auto *translator : {g_varnelTranslator.get(), g_qtTranslator.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(translator);
    }
    g_varnelTranslator = varnelTranslator(locale);
    g_qtTranslator = qtTranslator(locale);
    QCoreApplication::installTranslator(g_varnelTranslator.get());
    QCoreApplication::installTranslator(g_qtTranslator.get());
}

// Library texts shown through the installed translators (the editor's texts
// use the empty context).
const char *const kLibraryTexts[]
    = {"Undo", "Redo", "Cut", "Copy", "Paste", "Select All", "Fold", "Unfold", "Fold All", "Unfold All"};

// Creates its labels before the first language switch, as retranslate() writes to them.
class FontsPage : public QWidget
{
public:
    FontsPage()
    {
        auto *layout = new QVBoxLayout(this);

        auto *setupBox = new QGroupBox(QStringLiteral("Font set-up for this platform"), this);
        auto *form = new QFormLayout(setupBox);
        form->addRow(QStringLiteral("Platform:"),
                     wrapped(QStringLiteral("%1%2").arg(
                         platformName(), is_ubuntu() ? QStringLiteral(" (Ubuntu)") : QString())));
        form->addRow(QStringLiteral("Sans-serif:"),
                     wrapped(Q_FONT_FAMILIES_SANS_SERIF.join(QStringLiteral(", "))));
        form->addRow(QStringLiteral("Monospace:"),
                     wrapped(Q_FONT_FAMILIES_MONOSPACE.join(QStringLiteral(", "))));
        form->addRow(QStringLiteral("Sizes:"),
                     wrapped(QStringLiteral("big %1, medium %2, small %3")
                                 .arg(Q_FONT_SIZE_BIG)
                                 .arg(Q_FONT_SIZE_MEDIUM)
                                 .arg(Q_FONT_SIZE_SMALL)));
        auto *sample
            = new QLabel(QStringLiteral("fn main() { let x0 = 1_000; } // 0O 1lI {}[] => != <="), setupBox);
        // Changes a copy of the label's font and sets it back. The families are tried in the order
        // of the list.
        QFont mono = sample->font();
        mono.setFamilies(Q_FONT_FAMILIES_MONOSPACE);
        mono.setPointSize(Q_FONT_SIZE_BIG);
        sample->setFont(mono);
        form->addRow(QStringLiteral("Monospace sample:"), sample);
        layout->addWidget(setupBox);

        const QStringList files = varnelFonts();
        // The number in the title counts the files found, including those that turn out not to
        // load.
        auto *filesBox = new QGroupBox(
            QStringLiteral("Font files in %1 (%2)").arg(Q_FONT_FILES_PATH).arg(files.size()), this);
        auto *filesLayout = new QVBoxLayout(filesBox);
        auto *list = new QListWidget(filesBox);
        for (const QString &file : files) {
            // addApplicationFont() returns -1 on failure, which the next line turns into "not
            // loadable". On success the id gives the families the file contains, and there can be
            // several.
            const int id = QFontDatabase::addApplicationFont(file);
            const QString families = id < 0 ? QStringLiteral("not loadable")
                                            : QFontDatabase::applicationFontFamilies(id).join(u", ");
            list->addItem(QStringLiteral("%1  —  %2").arg(QFileInfo(file).fileName(), families));
        }
        filesLayout->addWidget(list);
        layout->addWidget(filesBox, 1);

        auto *languageBox = new QGroupBox(QStringLiteral("Language"), this);
        auto *languageLayout = new QVBoxLayout(languageBox);
        auto *row = new QHBoxLayout;
        _languages = new QComboBox(languageBox);
        // The item data is a locale name in the form QLocale::name() returns, so that the system
        // locale can be looked up among the items.
        _languages->addItem(QStringLiteral("English"), QStringLiteral("en_US"));
        _languages->addItem(QStringLiteral("简体中文 (Simplified Chinese)"), QStringLiteral("zh_CN"));
        row->addWidget(new QLabel(QStringLiteral("Gallery language:"), languageBox));
        row->addWidget(_languages);
        row->addStretch(1);
        languageLayout->addLayout(row);
        _status = new QLabel(languageBox);
        languageLayout->addWidget(_status);
        _texts = new QLabel(languageBox);
        _texts->setWordWrap(true);
        languageLayout->addWidget(_texts);
        // Qt's own texts: the standard buttons follow Qt's translator.
        languageLayout->addWidget(new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, languageBox));
        layout->addWidget(languageBox);

        // Start in the system's language when the library speaks it.
        const int systemIndex = _languages->findData(QLocale::system().name());
        // findData() gives -1 for a language not listed, and index 0 is English, the language of
        // the source texts; neither needs a switch. A "zh_CN" system gives 1 and switches, while
        // "de_DE" gives -1 and stays with English.
        if (systemIndex > 0) {
            _languages->setCurrentIndex(systemIndex);
            // Called by hand because the combo box is connected further down, so setting its index
            // above triggers nothing yet.
            switchLanguage(QLocale(_languages->currentData().toString()));
        }
        QObject::connect(_languages, &QComboBox::currentIndexChanged, this, [this] {
            switchLanguage(QLocale(_languages->currentData().toString()));
            // Refreshes at once instead of waiting for a LanguageChange event, which Qt does not
            // send for installing an empty translator.
            retranslate();
        });
        // Fills both labels for the first time, whether or not a switch took place.
        retranslate();
    }

protected:
    // Covers language changes made elsewhere in the application too. The base class still gets the
    // event.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }

private:
    // The page is a temporary parent: adding the label to a form moves it under the form's group
    // box.
    QLabel *wrapped(const QString &text)
    {
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    }

    // Tells three states apart: no translator yet, one without content, and one loaded from a
    // file, whose path is shown.
    void retranslate()
    {
        const auto state = [](const QTranslator *translator) {
            if (!translator)
                return QStringLiteral("not installed");
            return translator->isEmpty() ? QStringLiteral("empty (no file for this language)")
                                         : QStringLiteral("loaded from %1").arg(translator->filePath());
        };
        _status->setText(QStringLiteral("varnel translator: %1\nQt translator: %2")
                             .arg(state(g_varnelTranslator.get()), state(g_qtTranslator.get())));
        QStringList texts;
        // The empty context has to match the one the texts were translated under. Where no
        // translation is found, translate() returns the source text, so "Undo" stays "Undo".
        for (const char *text : kLibraryTexts)
            texts.append(QCoreApplication::translate("", text));
        _texts->setText(QStringLiteral("Library texts: ") + texts.join(QStringLiteral(" · ")));
    }

    QComboBox *_languages = nullptr;
    QLabel *_status = nullptr;
    QLabel *_texts = nullptr;
};

} // namespace

// The caller takes over the page, which has no parent yet.
QWidget *createFontsPage()
{
    return new FontsPage;
}
