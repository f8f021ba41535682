/*
 * Checks, with page text alone and no network, how GameDownloader takes a CSRF token and an upload
 * id out of HTML and how it writes the token as a form body. Each check is a pair: a _data slot
 * lists rows of input and expected result, and Qt Test runs the slot of the same name once per
 * row. "Nothing found" is an empty optional, distinct from an empty string, and the helpers at the
 * top let Qt Test store and print that type.
 */
#include "game/GameDownloader.h"
#include "support/TestHome.h"

#include <QtTest>

using std::optional;

// Lets an optional travel in a QVariant, which is how addColumn, newRow and QFETCH pass values
// between a _data slot and its test.
Q_DECLARE_METATYPE(optional<QString>)

namespace {
// Typed as the column is: a bare std::nullopt has another type, and Qt Test insists that a row's
// value match its column.
const optional<QString> none;
optional<QString> some(const char* text) {
    return QString::fromUtf8(text);
}
// The quotes keep an empty string ("") apart from no value (nothing) in a failure message. qstrdup
// copies the text because the string behind qPrintable dies with the statement; Qt Test frees the
// copy.
char* toString(const optional<QString>& value) {
    return qstrdup(value ? qPrintable(u'"' + *value + u'"') : "nothing");
}
} // namespace

namespace QTest {
// QCOMPARE looks for its printer in QTest, hence this specialization. The leading :: picks the
// helper above; without it the call would find this function again.
template <> char* toString(const optional<QString>& value) {
    return ::toString(value);
}
} // namespace QTest

class TestPageParsing : public QObject {
    Q_OBJECT
    TestHome m_home;

private slots:
    void initTestCase() { useTestApplicationNames(); }

    void csrf_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<optional<QString>>("token");
        QTest::newRow("name first")
            << R"(<input type="hidden" name="csrf_token" value="Ab+/9=">)" << some("Ab+/9=");
        QTest::newRow("value first") << R"(<meta value="XyZ" name="csrf_token" />)" << some("XyZ");
        QTest::newRow("capitals") << R"(<INPUT NAME="CSRF_TOKEN" VALUE="MiXeD">)" << some("MiXeD");
        // No tag around the attributes: the pair is matched as plain text, wherever it stands.
        QTest::newRow("capitals, value first") << R"(VALUE="Tok" Name="Csrf_Token")" << some("Tok");
        QTest::newRow("line end and spaces")
            << "<input name=\"csrf_token\"\r\n     value=\"tok-1\">" << some("tok-1");
        QTest::newRow("tab") << "name=\"csrf_token\"\tvalue=\"t\"" << some("t");
        QTest::newRow("no-break space")
            << QStringLiteral("name=\"csrf_token\"\u00A0value=\"t\"") << some("t");
        QTest::newRow("line separator")
            << QStringLiteral("name=\"csrf_token\"\u2028value=\"t\"") << some("t");
        // At least one whitespace character must part the two attributes, and nothing else may, as
        // the next row shows.
        QTest::newRow("no space") << R"(name="csrf_token"value="t")" << none;
        QTest::newRow("attribute between")
            << R"(<input name="csrf_token" type="hidden" value="t">)" << none;
        // An empty token counts as none, so a caller does not get an engaged optional holding "".
        QTest::newRow("empty value") << R"(<input name="csrf_token" value="">)" << none;
        QTest::newRow("empty value first") << R"(<input value="" name="csrf_token">)" << none;
        QTest::newRow("single quotes") << R"(<input name='csrf_token' value='t'>)" << none;
        QTest::newRow("other name") << R"(<input name="csrf" value="t">)" << none;
        // The name-first order wins even where the other order comes earlier in the page.
        QTest::newRow("both orders")
            << R"(<a value="second" name="csrf_token"> <b name="csrf_token" value="first">)"
            << some("first");
        QTest::newRow("two of a kind")
            << R"(name="csrf_token" value="one" name="csrf_token" value="two")" << some("one");
        // Entities are not decoded and the spaces are not trimmed; the token must go back as the
        // page gave it.
        QTest::newRow("kept verbatim")
            << R"(name="csrf_token" value=" a&amp;b ")" << some(" a&amp;b ");
        QTest::newRow("no token") << "<html><body>nothing</body></html>" << none;
        QTest::newRow("empty page") << "" << none;
    }
    void csrf() {
        QFETCH(QString, page);
        QFETCH(optional<QString>, token);
        QCOMPARE(GameDownloader::parseCSRF(page), token);
    }

    void uploadID_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<optional<QString>>("id");
        const QString btn = R"(<a class="button" data-upload_id="%1">Download</a>)";
        // A single upload is taken without looking for the game's file name; the name only decides
        // between several.
        QTest::newRow("one upload, named nowhere") << btn.arg(42) << some("42");
        QTest::newRow("one upload, named") << "Rivvet64.z64 " + btn.arg(42) << some("42");
        // The window of an upload is the text between the previous attribute and its own. Here the
        // name lies after id 1 and before id 2, so 2 is chosen, whatever its letter case.
        QTest::newRow("two, second named in other case")
            << btn.arg(1) + " <span>RIVVET64.Z64</span> " + btn.arg(2) << some("2");
        QTest::newRow("two, first named")
            << "<span>Rivvet64.z64</span>" + btn.arg(1) + "rivvet64.z64" + btn.arg(2) << some("1");
        QTest::newRow("two, named nowhere") << btn.arg(1) + btn.arg(2) << none;
        QTest::newRow("three, named nowhere")
            << btn.arg(1) + "manual.pdf" + btn.arg(2) + "soundtrack.zip" + btn.arg(3) << none;
        QTest::newRow("three, third named")
            << "a.zip" + btn.arg(1) + "b.zip" + btn.arg(2) + "Rivvet64.z64" + btn.arg(3)
            << some("3");
        // A name after the last attribute belongs to no window.
        QTest::newRow("name after the last")
            << btn.arg(1) + btn.arg(2) + "<span>Rivvet64.z64</span>" << none;
        // A name after the first attribute belongs to the second upload.
        QTest::newRow("name between") << btn.arg(7) + " Rivvet64.z64 " + btn.arg(8) << some("8");
        // Two attributes are two uploads even with equal ids, so without a name the choice stays
        // open.
        QTest::newRow("same id twice") << btn.arg(5) + btn.arg(5) << none;
        // Unlike the file name, the attribute is matched in lower case only.
        QTest::newRow("attribute in capitals") << R"(<a DATA-UPLOAD_ID="9">)" << none;
        QTest::newRow("not digits") << R"(<a data-upload_id="abc">)" << none;
        QTest::newRow("empty id") << R"(<a data-upload_id="">)" << none;
        QTest::newRow("no uploads") << "<html>Rivvet64.z64</html>" << none;
        QTest::newRow("similar name") << "Rivvet64.zip" + btn.arg(1) + btn.arg(2) << none;
        QTest::newRow("name right before the attribute")
            << btn.arg(1) + R"(<a title="Rivvet64.z64" data-upload_id="2">)" << some("2");
    }
    void uploadID() {
        QFETCH(QString, page);
        QFETCH(optional<QString>, id);
        QCOMPARE(GameDownloader::parseUploadID(page), id);
    }

    void formBody_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("body");
        // Left bare, a plus would be read as a space by a form decoder; as a byte it is 0x2B,
        // hence %2B.
        QTest::newRow("reserved") << "a+b/c=d" << QByteArray("csrf_token=a%2Bb%2Fc%3Dd");
        QTest::newRow("unreserved") << "AZaz09-._~" << QByteArray("csrf_token=AZaz09-._~");
        QTest::newRow("space and percent") << "a b%" << QByteArray("csrf_token=a%20b%25");
        QTest::newRow("ampersand, colon") << "&:?#" << QByteArray("csrf_token=%26%3A%3F%23");
        // Letters beyond ASCII stay as UTF-8; symbols are encoded byte by byte, upper-case hex.
        QTest::newRow("letter beyond ascii")
            << QString::fromUtf8("é") << QByteArray("csrf_token=\xC3\xA9");
        QTest::newRow("symbol beyond ascii")
            << QString::fromUtf8("€") << QByteArray("csrf_token=%E2%82%AC");
        // One character held as two UTF-16 units. The pair must be joined before encoding to give
        // the four bytes F0 9F 98 80.
        QTest::newRow("outside the BMP")
            << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("csrf_token=%F0%9F%98%80");
        QTest::newRow("empty") << "" << QByteArray("csrf_token=");
    }
    void formBody() {
        QFETCH(QString, token);
        QFETCH(QByteArray, body);
        QCOMPARE(GameDownloader::formBody(token), body);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include must follow the class,
// since a Q_OBJECT class defined in a .cpp has no header for moc to process.
QTEST_GUILESS_MAIN(TestPageParsing)
#include "tst_pageparsing.moc"
