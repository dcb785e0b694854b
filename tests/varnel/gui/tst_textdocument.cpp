#include "varnel/errors.h"
#include "varnel/gui/textdocument.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

using namespace varnel;

namespace {

// The second kind of fold record, as the diff viewer keeps one.
class OtherFoldRegion : public QFoldRegion
{
public:
    using QFoldRegion::QFoldRegion;
    int extra = 7;
};

QString visibility(const QTextDocument &document)
{
    QString flags;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        flags += b.isVisible() ? u'v' : u'-';
    return flags;
}

QString lines(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("line %1").arg(i);
    return list.join(u'\n');
}

} // namespace

class TestTextDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockUserData_storesPerKeyAndBlock()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(3));
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1000);
        document.setBlockUserData(1, QStringLiteral("timestamp"), when);
        document.setBlockUserData(document.findBlockByNumber(1), QStringLiteral("fold"),
                                  QFoldRegionPtr::create(2));

        QCOMPARE(document.blockUserData(1, QStringLiteral("timestamp")).toDateTime(), when);
        QCOMPARE(
            document.blockUserData(document.findBlockByNumber(1), QStringLiteral("timestamp")).toDateTime(),
            when);
        QVERIFY(!document.blockUserData(0, QStringLiteral("timestamp")).isValid());
        QCOMPARE(document.blockUserData(0, QStringLiteral("timestamp"), 42).toInt(), 42);

        document.setBlockUserData(1, QStringLiteral("timestamp"), QVariant());
        QVERIFY(!document.blockUserData(1, QStringLiteral("timestamp")).isValid());
        QVERIFY(document.foldRegionAt(1));
    }

    void blockUserData_outOfRangeIsIgnored()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(2));
        document.setBlockUserData(5, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        document.setBlockUserData(-1, QStringLiteral("timestamp"), 1);
        QCOMPARE(document.blockUserData(5, QStringLiteral("fold"), 3).toInt(), 3);
        QVERIFY(!document.foldRegionAt(5));
        document.foldRegion(5);
        document.unfoldRegion(-3);
        QCOMPARE(visibility(document), QStringLiteral("vv"));

        QTextDocumentEx other;
        other.setPlainText(lines(2));
        document.setBlockUserData(other.findBlockByNumber(0), QStringLiteral("timestamp"), 1);
        QVERIFY(!document.blockUserData(0, QStringLiteral("timestamp")).isValid());
    }

    void foldRecord_onlyAsARegionPointer()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(3));
        // A derived pointer in a QVariant would be unreadable as a fold record.
        QVERIFY_THROWS_EXCEPTION(
            TypeError,
            document.setBlockUserData(0, QStringLiteral("fold"),
                                      QVariant::fromValue(QSharedPointer<OtherFoldRegion>::create(2))));
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 document.setBlockUserData(0, QStringLiteral("fold"), QVariant(2)));
        QVERIFY(!document.foldRegionAt(0));

        document.setBlockUserData(0, QStringLiteral("fold"), QVariant::fromValue(QFoldRegionPtr::create(2)));
        QVERIFY(document.foldRegionAt(0));
        document.setBlockUserData(0, QStringLiteral("fold"), QVariant());
        QVERIFY(!document.foldRegionAt(0));
    }

    void foldRecord_isHandedOutItself()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(5));
        document.setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(3));

        document.blockUserData(0, QStringLiteral("fold")).value<QFoldRegionPtr>()->blockCount = 4;
        QCOMPARE(document.foldRegionAt(0)->blockCount, 4);
        document.foldRegion(0);
        QCOMPARE(visibility(document), QStringLiteral("v---v"));
    }

    void foldRecord_kindsAreToldApart()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(6));
        document.setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        document.setBlockUserData(3, QStringLiteral("fold"), QSharedPointer<OtherFoldRegion>::create(3));

        QVERIFY(!dynamic_cast<OtherFoldRegion *>(document.foldRegionAt(0)));
        auto *other = dynamic_cast<OtherFoldRegion *>(document.foldRegionAt(3));
        QVERIFY(other);
        QCOMPARE(other->extra, 7);

        document.foldRegion(3);
        QVERIFY(other->folded);
        QCOMPARE(visibility(document), QStringLiteral("vvvv--"));
    }

    void fold_emitsOnlyOnChange()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(4));
        auto region = QFoldRegionPtr::create(3);
        document.setBlockUserData(1, QStringLiteral("fold"), region);
        QSignalSpy spy(&document, &QTextDocumentEx::foldPerformed);

        document.foldRegion(document.findBlockByNumber(1));
        QVERIFY(region->folded);
        QCOMPARE(visibility(document), QStringLiteral("vv--"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<QTextFoldOp>(), QTextFoldOp(QTextFoldOp::Type::Fold, 1));

        document.foldRegion(1); // already folded
        document.foldRegion(0); // starts no region
        document.unfoldRegion(2); // starts no region
        QCOMPARE(spy.size(), 1);

        document.unfoldRegion(1);
        QVERIFY(!region->folded);
        QCOMPARE(visibility(document), QStringLiteral("vvvv"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<QTextFoldOp>(), QTextFoldOp(QTextFoldOp::Type::Unfold, 1));
        document.unfoldRegion(1);
        QCOMPARE(spy.size(), 2);
    }

    void fold_regionPastTheEndIsClamped()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(3));
        document.setBlockUserData(1, QStringLiteral("fold"), QFoldRegionPtr::create(10));
        document.foldRegion(1);
        QCOMPARE(visibility(document), QStringLiteral("vv-"));
    }

    void fold_nestedRegionsKeepTheirState()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(8));
        auto outer = QFoldRegionPtr::create(7);
        auto inner = QFoldRegionPtr::create(3);
        document.setBlockUserData(0, QStringLiteral("fold"), outer);
        document.setBlockUserData(2, QStringLiteral("fold"), inner);

        document.foldRegion(2);
        QCOMPARE(visibility(document), QStringLiteral("vvv--vvv"));
        document.foldRegion(0);
        QCOMPARE(visibility(document), QStringLiteral("v------v"));
        // Unfolding the outer region leaves the folded inner one folded.
        document.unfoldRegion(0);
        QCOMPARE(visibility(document), QStringLiteral("vvv--vvv"));
        // An inner region inside a folded outer one stays hidden when unfolded.
        document.foldRegion(0);
        document.unfoldRegion(2);
        QVERIFY(!inner->folded);
        QCOMPARE(visibility(document), QStringLiteral("v------v"));
    }

    void foldAll_andUnfoldAll()
    {
        QTextDocumentEx document;
        document.setPlainText(lines(7));
        auto first = QFoldRegionPtr::create(3);
        auto second = QFoldRegionPtr::create(2);
        document.setBlockUserData(0, QStringLiteral("fold"), first);
        document.setBlockUserData(4, QStringLiteral("fold"), second);
        QSignalSpy spy(&document, &QTextDocumentEx::foldPerformed);

        document.foldAllRegions();
        QVERIFY(first->folded && second->folded);
        QCOMPARE(visibility(document), QStringLiteral("v--vv-v"));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<QTextFoldOp>().op, QTextFoldOp::Type::FoldAll);
        document.foldAllRegions();
        QCOMPARE(spy.size(), 1);

        document.unfoldAllRegions();
        QVERIFY(!first->folded && !second->folded);
        QCOMPARE(visibility(document), QStringLiteral("vvvvvvv"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<QTextFoldOp>().op, QTextFoldOp::Type::UnfoldAll);
    }

    void fold_hidesLinesInAnEditor()
    {
        QPlainTextEdit editor;
        auto *document = new QTextDocumentEx(&editor);
        document->setPlainText(lines(10));
        editor.setDocument(document);
        editor.resize(300, 400);
        editor.show();
        document->setBlockUserData(2, QStringLiteral("fold"), QFoldRegionPtr::create(5));
        document->foldRegion(2);
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // Block 7 now lies right below block 2.
        const QRectF below
            = editor.document()->documentLayout()->blockBoundingRect(document->findBlockByNumber(7));
        const QRectF folded
            = editor.document()->documentLayout()->blockBoundingRect(document->findBlockByNumber(3));
        QCOMPARE(folded.height(), 0.0);
        QVERIFY(below.height() > 0);
    }

    void recorder_announcesUndoAndRedo_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removeCount");
        QTest::addColumn<QString>("inserted");

        QTest::newRow("insert in a line") << "hello\nworld" << 2 << 0 << "XY";
        QTest::newRow("insert a break") << "hello\nworld" << 8 << 0 << "a\nb";
        QTest::newRow("remove across blocks") << "one\ntwo\nthree" << 2 << 6 << "";
        QTest::newRow("replace") << "abc\ndef" << 1 << 4 << "Z";
        QTest::newRow("surrogates") << QString::fromUtf16(u"a\U0001F600b") << 1 << 0
                                    << QString::fromUtf16(u"\U0001F601");
    }

    void recorder_announcesUndoAndRedo()
    {
        QFETCH(QString, initial);
        QFETCH(int, position);
        QFETCH(int, removeCount);
        QFETCH(QString, inserted);

        QTextDocumentEx document;
        document.setPlainText(initial);
        document.clearUndoRedoStacks();
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + removeCount, QTextCursor::KeepAnchor);
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertText(inserted);
        cursor.endEditBlock();
        const QString edited = document.rawPlainText();
        QSignalSpy spy(&document, &QTextDocumentEx::textEditChanged);

        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.undo();
            QCOMPARE(spy.size(), 0); // announced when the scope ends
        }
        QCOMPARE(spy.size(), 1);
        const auto undo = spy.at(0).at(0).value<QTextEditChange>();
        QCOMPARE(document.rawPlainText(), initial);
        // Apply the announced change to the edited text: it must give the text as it is now.
        QCOMPARE(edited.left(undo.startCharacter) + undo.addedText + edited.mid(undo.oldEndCharacter),
                 initial);
        QCOMPARE(edited.mid(undo.startCharacter, undo.oldEndCharacter - undo.startCharacter),
                 undo.removedText);
        QCOMPARE(undo.newEndCharacter, undo.startCharacter + undo.addedText.size());
        const QTextBlock startBlock = document.findBlock(undo.startCharacter);
        QCOMPARE(undo.startPoint,
                 QTextPoint(startBlock.blockNumber(), undo.startCharacter - startBlock.position()));
        const QTextBlock endBlock = document.findBlock(undo.newEndCharacter);
        QCOMPARE(undo.newEndPoint,
                 QTextPoint(endBlock.blockNumber(), undo.newEndCharacter - endBlock.position()));

        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.redo();
        }
        QCOMPARE(spy.size(), 2);
        const auto redo = spy.at(1).at(0).value<QTextEditChange>();
        QCOMPARE(initial.left(redo.startCharacter) + redo.addedText + initial.mid(redo.oldEndCharacter),
                 edited);
        QCOMPARE(redo.removedText, undo.addedText);
        QCOMPARE(redo.addedText, undo.removedText);
        QCOMPARE(redo.oldEndPoint, undo.newEndPoint);
    }

    // One undo step that changed two places apart is announced as one change
    // spanning both, as the editor's undo of an indentation does.
    void recorder_oneChangeForAnEditBlockOfSeveralPlaces()
    {
        QPlainTextEdit editor;
        auto *document = new QTextDocumentEx(&editor);
        editor.setDocument(document);
        document->setPlainText(QStringLiteral("one\ntwo\nthree\nfour"));
        document->clearUndoRedoStacks();
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        cursor.setPosition(document->findBlockByNumber(1).position());
        cursor.insertText(QStringLiteral("    "));
        cursor.setPosition(document->findBlockByNumber(3).position());
        cursor.insertText(QStringLiteral("    "));
        cursor.endEditBlock();
        QSignalSpy spy(document, &QTextDocumentEx::textEditChanged);

        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(document);
            editor.undo();
        }
        QCOMPARE(spy.size(), 1);
        const auto change = spy.at(0).at(0).value<QTextEditChange>();
        QCOMPARE(change.startPoint, QTextPoint(1, 0));
        QCOMPARE(change.oldEndPoint, QTextPoint(3, 4));
        QCOMPARE(change.newEndPoint, QTextPoint(3, 0));
        QCOMPARE(change.removedText, QStringLiteral("    two\nthree\n    "));
        QCOMPARE(change.addedText, QStringLiteral("two\nthree\n"));
    }

    void recorder_survivesAThrowingListener()
    {
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("a"));
        QTextCursor(&document).insertText(QStringLiteral("b"));
        connect(&document, &QTextDocumentEx::textEditChanged, this, [] { throw RuntimeError(); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("listener threw")));
        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.undo();
        }
        QCOMPARE(document.toPlainText(), QStringLiteral("a"));
    }

    void recorder_silentWithoutChange()
    {
        QTextDocumentEx document;
        document.setPlainText(QStringLiteral("text"));
        document.clearUndoRedoStacks();
        QSignalSpy spy(&document, &QTextDocumentEx::textEditChanged);
        {
            auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(&document);
            document.undo(); // nothing to undo
        }
        QCOMPARE(spy.size(), 0);
    }

    void recorder_survivesItsDocument()
    {
        auto *document = new QTextDocumentEx;
        auto guard = QTextDocumentEx::recordDocumentForContentsChangeComparison(document);
        delete document; // the guard must not touch it afterwards
    }

    void rawPlainText_keepsCharactersThatPlainTextChanges()
    {
        QTextDocumentEx document;
        document.setPlainText(QString::fromUtf16(u"a\u00a0b\nc\u2028d"));
        QCOMPARE(document.rawPlainText(), QString::fromUtf16(u"a\u00a0b\nc\u2028d"));
    }

    void codepoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("qcharPos");
        QTest::addColumn<int>("codepoint");
        const QString emoji = QString::fromUtf16(u"a\U0001F600b");
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("ascii") << "abc" << 2 << 2;
        QTest::newRow("before pair") << emoji << 1 << 1;
        QTest::newRow("after pair") << emoji << 3 << 2;
        QTest::newRow("end") << emoji << 4 << 3;
    }

    void codepoints()
    {
        QFETCH(QString, text);
        QFETCH(int, qcharPos);
        QFETCH(int, codepoint);
        QCOMPARE(qcharToCodepoint(text, qcharPos), codepoint);
        QCOMPARE(codepointToQchar(text, codepoint), qcharPos);
    }

    void codepoints_edges()
    {
        const QString emoji = QString::fromUtf16(u"\U0001F600\U0001F600");
        QCOMPARE(qcharCount(emoji), 4);
        QCOMPARE(qcharCount(QString()), 0);
        QCOMPARE(qcharToCodepoint(emoji, 1), 0); // inside a pair: the pair's own index
        QCOMPARE(qcharToCodepoint(emoji, 99), 2);
        QCOMPARE(codepointToQchar(emoji, 99), 4);
        QCOMPARE(codepointToQchar(emoji, -1), 0);
    }

    void glossmark_isTrackedWithoutOwning()
    {
        QTextDocumentEx document;
        QVERIFY(!document.glossmark());
        // The document needs nothing of a highlighter but its identity here.
        struct Highlighter : QGlossmarkInterface
        {
            void setPerfTracing(bool) override { }
            bool isPerfTracing() const override { return false; }
            std::shared_ptr<Pacemeter> pacemeter() const override { return nullptr; }
        };
        auto *highlighter = new Highlighter;
        document.setGlossmark(highlighter);
        QCOMPARE(document.glossmark(), highlighter);
        delete highlighter;
        QVERIFY(!document.glossmark());
    }
};

QTEST_MAIN(TestTextDocument)
#include "tst_textdocument.moc"
