/*
 * Checks that the shipped Chinese translation is found and used, and that a locale without one
 * still gives a translator, only an empty one. Callers can therefore use the returned object
 * without testing for null in the cases covered here. Qt's own translations are loaded through a
 * separate function, whose result depends on what is installed with Qt.
 */
#include "varnel/gui/lingua_setup.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTest>

using namespace varnel;

class TestLinguaSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedTranslationIsFound()
    {
        QVERIFY(QFileInfo(Q_TRANSLATION_FILES_PATH).isDir());
        QVERIFY(QFileInfo::exists(Q_TRANSLATION_FILES_PATH + QStringLiteral("/varnel_zh_CN.qm")));
    }

    void varnelTranslatorTranslates_data()
    {
        QTest::addColumn<QLocale>("locale");
        // The two rows build the locale from enumerators and from a name; both must lead to the
        // same translation.
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
        QTest::newRow("zh_CN by name") << QLocale(QStringLiteral("zh_CN"));
    }

    void varnelTranslatorTranslates()
    {
        QFETCH(QLocale, locale);
        const std::unique_ptr<QTranslator> translator = varnelTranslator(locale);
        QVERIFY(translator);
        // With no QObject parent, the unique_ptr is the translator's only owner and nothing else
        // deletes it.
        QVERIFY(!translator->parent());
        QVERIFY(!translator->isEmpty());
        // The editor's texts use the empty context.
        QCOMPARE(translator->translate("", "Undo"), QStringLiteral("撤销"));
        QCOMPARE(translator->translate("", "Select All"), QStringLiteral("全选"));
    }

    void missingTranslationsGiveEmptyTranslators_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("C") << QLocale::c();
    }

    void missingTranslationsGiveEmptyTranslators()
    {
        QFETCH(QLocale, locale);
        const std::unique_ptr<QTranslator> ours = varnelTranslator(locale);
        QVERIFY(ours);
        QVERIFY(ours->isEmpty());
        // A null string, not an empty one, means "no translation"; Qt then shows the source text.
        QVERIFY(ours->translate("", "Undo").isNull());
        // Qt's translator is checked for the C locale only, because an installation of Qt may well
        // bring its own French file.
        if (locale == QLocale::c()) {
            const std::unique_ptr<QTranslator> qt = qtTranslator(locale);
            QVERIFY(qt);
            QVERIFY(!qt->parent());
            QVERIFY(qt->isEmpty());
        }
    }

    void qtTranslatorLoadsQtsFile()
    {
        const QString file = QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                                 .filePath(QStringLiteral("qt_zh_CN.qm"));
        if (!QFileInfo::exists(file))
            QSKIP("Qt's Chinese translation is not installed (qt6-translations-l10n)");
        const std::unique_ptr<QTranslator> translator = qtTranslator(QLocale(QStringLiteral("zh_CN")));
        QVERIFY(!translator->parent());
        QVERIFY(!translator->isEmpty());
        // filePath() names the file that was really loaded, so a fallback to some other file would
        // fail here.
        QCOMPARE(QFileInfo(translator->filePath()).fileName(), QStringLiteral("qt_zh_CN.qm"));
    }
};

QTEST_MAIN(TestLinguaSetup)
#include "tst_lingua_setup.moc"
