/*
 * Checks the edges of a hex document's byte operations: what each returns and what it leaves in
 * the array, for ranges that are empty, negative, past the end or long enough to overflow. Reads
 * and removals are cut at the end of the bytes, while a write that does not fit is refused whole.
 * The table driven tests build a new document for each row, so no row sees another's changes. The
 * remaining tests cover the array shared between document and host, the refusal of a null array,
 * and an edit command that is replayed and undone on a document.
 */
#include "varnel/errors.h"
#include "varnel/widgets/scrivane/hexdocument.h"

#include <QTest>

#include <limits>

using namespace varnel;

namespace {

// Added to a positive offset this exceeds the range of qint64, so the rows using it pass only if a
// range's end is not found by a plain sum of offset and length.
constexpr qint64 kHuge = std::numeric_limits<qint64>::max();

QByteArray tenBytes()
{
    // Each byte repeats its own offset as both hex digits, so an expected value shows where it was
    // read: 22 33 44 are the bytes at offsets 2 to 4.
    return QByteArray::fromHex("00112233445566778899");
}

} // namespace

class TestHexDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty document") << QByteArray() << qint64(0) << qint64(1) << QByteArray();
        QTest::newRow("inside") << tenBytes() << qint64(2) << qint64(3) << QByteArray::fromHex("223344");
        // Two bytes are left from offset 8, so a request for five returns those two.
        QTest::newRow("cut at the end")
            << tenBytes() << qint64(8) << qint64(5) << QByteArray::fromHex("8899");
        QTest::newRow("at the end") << tenBytes() << qint64(10) << qint64(1) << QByteArray();
        // A negative offset gives nothing at all; the part of the range that would lie inside the
        // document, offsets 0 to 2, is not returned either.
        QTest::newRow("negative offset") << tenBytes() << qint64(-1) << qint64(4) << QByteArray();
        QTest::newRow("zero length") << tenBytes() << qint64(3) << qint64(0) << QByteArray();
        QTest::newRow("negative length") << tenBytes() << qint64(3) << qint64(-2) << QByteArray();
        // From offset 9 only one byte is left, and the huge length has to be cut to it.
        QTest::newRow("length that overflows an end")
            << tenBytes() << qint64(9) << kHuge << QByteArray::fromHex("99");
        QTest::newRow("offset far past the end") << tenBytes() << kHuge << qint64(1) << QByteArray();
    }

    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(QByteArray, expected);
        QHexDocument doc(std::make_shared<QByteArray>(bytes));
        QCOMPARE(doc.read(offset, length), expected);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("after");

        const QByteArray ten = tenBytes();
        QTest::newRow("empty data into nothing")
            << QByteArray() << qint64(0) << QByteArray() << true << QByteArray();
        QTest::newRow("last byte") << ten << qint64(9) << QByteArray("\xAB", 1) << true
                                   << QByteArray::fromHex("001122334455667788AB");
        // Bytes 9 and 10 would be needed and the document ends after byte 9. Unlike a read, the
        // write is not cut to what fits.
        QTest::newRow("runs past the end: nothing, not even byte 9")
            << ten << qint64(9) << QByteArray("\xAB\xCD", 2) << false << ten;
        // Writing no bytes still checks the offset: 10, the length itself, is accepted and 11 in
        // the next row is refused.
        QTest::newRow("empty data at the end") << ten << qint64(10) << QByteArray() << true << ten;
        QTest::newRow("empty data past the end") << ten << qint64(11) << QByteArray() << false << ten;
        QTest::newRow("negative offset") << ten << qint64(-1) << QByteArray("\x01", 1) << false << ten;
        QTest::newRow("offset that overflows an end")
            << ten << kHuge << QByteArray("\x01", 1) << false << ten;
    }

    void write()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, offset);
        QFETCH(QByteArray, data);
        QFETCH(bool, written);
        QFETCH(QByteArray, after);
        QHexDocument doc(std::make_shared<QByteArray>(bytes));
        QCOMPARE(doc.write(offset, data), written);
        // Compared for refused writes too, where the array must be exactly as it was.
        QCOMPARE(*doc.bytes(), after);
        // A write replaces bytes in place and never makes the document longer.
        QCOMPARE(doc.length(), after.size());
    }

    void insertAndRemove_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length"); // remove only
        QTest::addColumn<bool>("done");
        QTest::addColumn<QByteArray>("after");

        const QByteArray ten = tenBytes();
        // The insert rows carry no data column, so these two bytes must stay the same as those the
        // test function inserts.
        const QByteArray data("\xEE\xFF", 2);
        QTest::newRow("insert into nothing")
            << QByteArray() << true << qint64(0) << qint64(0) << true << data;
        // The offset of an insert may equal the length, one place further than the last byte that
        // can be overwritten.
        QTest::newRow("insert at the end appends")
            << ten << true << qint64(10) << qint64(0) << true << ten + data;
        QTest::newRow("insert in the middle") << ten << true << qint64(1) << qint64(0) << true
                                              << QByteArray::fromHex("00EEFF112233445566778899");
        QTest::newRow("insert past the end") << ten << true << qint64(11) << qint64(0) << false << ten;
        QTest::newRow("insert before the start") << ten << true << qint64(-1) << qint64(0) << false << ten;
        // Only byte 9 lies in the range, so it alone goes and the removal still counts as done.
        QTest::newRow("remove past the end cuts")
            << ten << false << qint64(9) << qint64(100) << true << ten.left(9);
        QTest::newRow("remove a huge length") << ten << false << qint64(2) << kHuge << true << ten.left(2);
        QTest::newRow("remove in the middle")
            << ten << false << qint64(1) << qint64(2) << true << QByteArray::fromHex("0033445566778899");
        // A removal that takes no byte returns false, here because nothing follows offset 10 and
        // in the next row because the length is zero.
        QTest::newRow("remove at the end") << ten << false << qint64(10) << qint64(1) << false << ten;
        QTest::newRow("remove nothing") << ten << false << qint64(0) << qint64(0) << false << ten;
        QTest::newRow("remove before the start") << ten << false << qint64(-1) << qint64(2) << false << ten;
        QTest::newRow("remove from nothing")
            << QByteArray() << false << qint64(0) << qint64(1) << false << QByteArray();
    }

    void insertAndRemove()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, insert);
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(bool, done);
        QFETCH(QByteArray, after);
        QHexDocument doc(std::make_shared<QByteArray>(bytes));
        // Only the chosen operation runs; on insert rows the length is ignored.
        QCOMPARE(insert ? doc.insert(offset, QByteArray("\xEE\xFF", 2)) : doc.remove(offset, length), done);
        QCOMPARE(*doc.bytes(), after);
    }

    // The host's array is the document's: every change shows on both sides, and
    // reads are snapshots.
    void sharesTheHostsArray()
    {
        auto host = std::make_shared<QByteArray>(tenBytes());
        const QByteArray *address = host.get();
        QHexDocument doc(host);
        QCOMPARE(doc.bytes(), host);

        // The read returns a value of its own, so after the write below puts 7F at offset 0 the
        // snapshot still holds 00 there.
        const QByteArray snapshot = doc.read(0, 10);
        QVERIFY(doc.write(0, QByteArray("\x7F", 1)));
        QCOMPARE(host->at(0), '\x7F');
        QCOMPARE(snapshot.at(0), '\x00');
        QCOMPARE(host.get(), address);

        host->append('\x42'); // the host edits: the document sees it
        QCOMPARE(doc.length(), 11);
        QCOMPARE(doc.read(10, 1), QByteArray("\x42", 1));

        auto other = std::make_shared<QByteArray>("xy");
        // The document changes over to the second array, and the write that follows lands in it,
        // turning "xy" into "xz".
        doc.setBytes(other);
        QCOMPARE(doc.bytes(), other);
        QVERIFY(doc.write(1, QByteArray("z")));
        QCOMPARE(*other, QByteArray("xz"));
    }

    void nullArrayIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(TypeError, QHexDocument(nullptr));
        auto host = std::make_shared<QByteArray>("ab");
        QHexDocument doc(host);
        QVERIFY_THROWS_EXCEPTION(TypeError, doc.setBytes(nullptr));
        // The refused call must leave the document on the array it had, not without one.
        QCOMPARE(doc.bytes(), host);
    }

    void commandReplaysItsBytes()
    {
        auto host = std::make_shared<QByteArray>(tenBytes());
        QHexDocument doc(host);
        // The command holds an offset, the bytes before the edit and the bytes after it. It is
        // handed the document on each call: redo puts AA BB at offsets 4 and 5, undo puts 44 55
        // back.
        const HexEditCommand command(4, QByteArray::fromHex("4455"), QByteArray::fromHex("AABB"));
        QVERIFY(command.redo(doc));
        QCOMPARE(*host, QByteArray::fromHex("00112233AABB66778899"));
        QVERIFY(command.undo(doc));
        QCOMPARE(*host, tenBytes());

        // Once the bytes no longer hold the range, nothing is written and it says so.
        host->truncate(5);
        // Five bytes remain, offsets 0 to 4, and the command needs 4 and 5. Byte 4 could still be
        // written, but it must keep its 44, as the comparison below checks.
        QVERIFY(!command.redo(doc));
        QCOMPARE(*host, tenBytes().left(5));
    }
};

QTEST_MAIN(TestHexDocument)
#include "tst_hexdocument.moc"
