// Labels: a key given again keeps its place, tag keys never meet each other,
// and texts shared by many records stay whole whatever their source does.
#include <QTest>

#include "core/label_map.h"
#include "support/test_main.h"

using namespace kalvo;

class TestLabelMap : public QObject {
    Q_OBJECT
private slots:
    void aKeyGivenAgainKeepsItsPlace() {
        LabelMap labels{{"Age", "30"}, {"Gender", "f"}};
        labels.insert("Age", "31");
        QCOMPARE(labels.keys(), QStringList({"Age", "Gender"}));
        QCOMPARE(labels.value("Age"), QString("31"));
    }

    void tagKeysAreDistinctSpaces_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("first") << 0;
        QTest::newRow("last of the ready ones") << 15;
        QTest::newRow("first made on demand") << 16;
        QTest::newRow("far") << 40;
    }
    void tagKeysAreDistinctSpaces() {
        QFETCH(int, position);
        const QString key = tagLabelKey(position);
        QCOMPARE(key, QString(position + 1, QChar(0x200B)));
        QVERIFY(key != tagLabelKey(position + 1));
        // A key kept apart from the list it came from is still the same.
        QString changed = key;
        changed.append(QChar('x'));
        QCOMPARE(tagLabelKey(position), QString(position + 1, QChar(0x200B)));
    }

    void lastingTextOutlivesItsSource() {
        char16_t buffer[] = u"No visits";
        const QString borrowed = QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 9);
        const QString lasting = lastingLabelText(borrowed);
        buffer[0] = u'X';
        QCOMPARE(lasting, QString("No visits"));
        QCOMPARE(lastingLabelText(QString("No visits")), QString("No visits"));
        // The same text is kept once.
        QCOMPARE(lastingLabelText(QString("No visits")).constData(), lasting.constData());
        QCOMPARE(lastingLabelText(QString("Underpaid")), QString("Underpaid"));
        QCOMPARE(lastingLabelText(QString()), QString());
    }
};

KALVO_CORE_TEST_MAIN(TestLabelMap)
#include "test_label_map.moc"
