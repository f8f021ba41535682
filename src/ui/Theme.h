#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Colours, text sizes, type faces and sizes the window uses, in logical pixels: the one place
// for them (a shape's own drawing, such as the robot emblem's or the tick's, keeps its numbers).
// Constants of a C++ type rather than a QML singleton: the window's start then compiles no
// singleton of a hundred properties and evaluates none of its shades (bench/README.md).
// The shades are made as QML's Qt.rgba makes them, so every pixel is the same.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor backdrop MEMBER backdrop CONSTANT)
    Q_PROPERTY(QColor white MEMBER white CONSTANT)
    Q_PROPERTY(QColor label MEMBER label CONSTANT)
    Q_PROPERTY(QColor disabledLabel MEMBER disabledLabel CONSTANT)
    Q_PROPERTY(QColor gray MEMBER gray CONSTANT)
    Q_PROPERTY(QColor yellow MEMBER yellow CONSTANT)
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor orange MEMBER orange CONSTANT)
    Q_PROPERTY(QColor link MEMBER link CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor red MEMBER red CONSTANT)
    Q_PROPERTY(QColor sheet MEMBER sheet CONSTANT)
    Q_PROPERTY(QColor buttonFill MEMBER buttonFill CONSTANT)
    Q_PROPERTY(QColor buttonHover MEMBER buttonHover CONSTANT)
    Q_PROPERTY(QColor buttonPressed MEMBER buttonPressed CONSTANT)
    Q_PROPERTY(QColor buttonEdge MEMBER buttonEdge CONSTANT)
    Q_PROPERTY(QColor defaultButtonPressed MEMBER defaultButtonPressed CONSTANT)
    Q_PROPERTY(QColor defaultButtonEdge MEMBER defaultButtonEdge CONSTANT)
    Q_PROPERTY(QColor disabledButtonFill MEMBER disabledButtonFill CONSTANT)
    Q_PROPERTY(QColor disabledButtonText MEMBER disabledButtonText CONSTANT)
    Q_PROPERTY(QColor mainButtonFill MEMBER mainButtonFill CONSTANT)
    Q_PROPERTY(QColor mainButtonPressed MEMBER mainButtonPressed CONSTANT)
    Q_PROPERTY(QColor noticeText MEMBER noticeText CONSTANT)
    Q_PROPERTY(QColor secondaryText MEMBER secondaryText CONSTANT)
    Q_PROPERTY(QColor captionText MEMBER captionText CONSTANT)
    Q_PROPERTY(QColor versionText MEMBER versionText CONSTANT)
    Q_PROPERTY(QColor placeholderText MEMBER placeholderText CONSTANT)
    Q_PROPERTY(QColor disabledHighlightedText MEMBER disabledHighlightedText CONSTANT)
    Q_PROPERTY(QColor disclosureMark MEMBER disclosureMark CONSTANT)
    Q_PROPERTY(QColor toggleEdge MEMBER toggleEdge CONSTANT)
    Q_PROPERTY(QColor togglePressed MEMBER togglePressed CONSTANT)
    Q_PROPERTY(QColor progressTrack MEMBER progressTrack CONSTANT)
    Q_PROPERTY(QColor cardFill MEMBER cardFill CONSTANT)
    Q_PROPERTY(QColor errorFill MEMBER errorFill CONSTANT)
    Q_PROPERTY(QColor hairline MEMBER hairline CONSTANT)
    Q_PROPERTY(QColor modalDim MEMBER modalDim CONSTANT)
    Q_PROPERTY(QColor transparent MEMBER transparent CONSTANT)
    Q_PROPERTY(QColor robotHeadTop MEMBER robotHeadTop CONSTANT)
    Q_PROPERTY(QColor robotHeadBottom MEMBER robotHeadBottom CONSTANT)
    Q_PROPERTY(QColor robotFace MEMBER robotFace CONSTANT)

    Q_PROPERTY(int gameTitleSize MEMBER gameTitleSize CONSTANT)
    Q_PROPERTY(int mainButtonTitleSize MEMBER mainButtonTitleSize CONSTANT)
    Q_PROPERTY(int title2Size MEMBER title2Size CONSTANT)
    Q_PROPERTY(int headlineSize MEMBER headlineSize CONSTANT)
    Q_PROPERTY(int bodySize MEMBER bodySize CONSTANT)
    Q_PROPERTY(int calloutSize MEMBER calloutSize CONSTANT)
    Q_PROPERTY(int captionSize MEMBER captionSize CONSTANT)
    Q_PROPERTY(int caption2Size MEMBER caption2Size CONSTANT)
    Q_PROPERTY(int monoSize MEMBER monoSize CONSTANT)
    Q_PROPERTY(int captionLineMode MEMBER captionLineMode CONSTANT)
    Q_PROPERTY(qreal captionLineHeight MEMBER captionLineHeight CONSTANT)
    Q_PROPERTY(int buttonVerticalPadding MEMBER buttonVerticalPadding CONSTANT)
    Q_PROPERTY(int toggleVerticalPadding MEMBER toggleVerticalPadding CONSTANT)

    Q_PROPERTY(QString roundedFamily MEMBER roundedFamily CONSTANT)
    Q_PROPERTY(int roundedHeavyWeight MEMBER roundedHeavyWeight CONSTANT)
    Q_PROPERTY(QString monoFamily MEMBER monoFamily CONSTANT)

    Q_PROPERTY(QColor base MEMBER base CONSTANT)
    Q_PROPERTY(QColor alternateBase MEMBER alternateBase CONSTANT)
    Q_PROPERTY(QColor button MEMBER button CONSTANT)
    Q_PROPERTY(QColor disabledButton MEMBER disabledButton CONSTANT)
    Q_PROPERTY(QColor light MEMBER light CONSTANT)
    Q_PROPERTY(QColor midlight MEMBER midlight CONSTANT)
    Q_PROPERTY(QColor mid MEMBER mid CONSTANT)
    Q_PROPERTY(QColor dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor toolTipBase MEMBER toolTipBase CONSTANT)

    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int buttonHorizontalPadding MEMBER buttonHorizontalPadding CONSTANT)
    Q_PROPERTY(int buttonMinimumWidth MEMBER buttonMinimumWidth CONSTANT)
    Q_PROPERTY(int buttonHeight MEMBER buttonHeight CONSTANT)
    Q_PROPERTY(int mainButtonRadius MEMBER mainButtonRadius CONSTANT)
    Q_PROPERTY(int mainButtonVerticalPadding MEMBER mainButtonVerticalPadding CONSTANT)
    Q_PROPERTY(int windowWidth MEMBER windowWidth CONSTANT)
    Q_PROPERTY(int windowHeight MEMBER windowHeight CONSTANT)
    Q_PROPERTY(int windowMinimumWidth MEMBER windowMinimumWidth CONSTANT)
    Q_PROPERTY(int windowMinimumHeight MEMBER windowMinimumHeight CONSTANT)
    Q_PROPERTY(int pageMargin MEMBER pageMargin CONSTANT)
    Q_PROPERTY(int pageSpacing MEMBER pageSpacing CONSTANT)
    Q_PROPERTY(int smallSpacing MEMBER smallSpacing CONSTANT)
    Q_PROPERTY(int controlSpacing MEMBER controlSpacing CONSTANT)
    Q_PROPERTY(int linkSpacing MEMBER linkSpacing CONSTANT)
    Q_PROPERTY(int sheetSpacing MEMBER sheetSpacing CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int errorBoxPadding MEMBER errorBoxPadding CONSTANT)
    Q_PROPERTY(int controlsCardPadding MEMBER controlsCardPadding CONSTANT)
    Q_PROPERTY(int hairlineWidth MEMBER hairlineWidth CONSTANT)
    Q_PROPERTY(int smallRadius MEMBER smallRadius CONSTANT)
    Q_PROPERTY(int sheetWidth MEMBER sheetWidth CONSTANT)
    Q_PROPERTY(int sheetPadding MEMBER sheetPadding CONSTANT)
    Q_PROPERTY(int licenseBoxHeight MEMBER licenseBoxHeight CONSTANT)
    Q_PROPERTY(int questionWidth MEMBER questionWidth CONSTANT)
    Q_PROPERTY(int questionRoom MEMBER questionRoom CONSTANT)
    Q_PROPERTY(int questionTopPadding MEMBER questionTopPadding CONSTANT)
    Q_PROPERTY(int openPanelWidth MEMBER openPanelWidth CONSTANT)
    Q_PROPERTY(int openPanelHeight MEMBER openPanelHeight CONSTANT)
    Q_PROPERTY(int openPanelRoom MEMBER openPanelRoom CONSTANT)
    Q_PROPERTY(int dialogPadding MEMBER dialogPadding CONSTANT)
    Q_PROPERTY(int sentenceWindowWidth MEMBER sentenceWindowWidth CONSTANT)
    Q_PROPERTY(int sentenceSpacing MEMBER sentenceSpacing CONSTANT)
    Q_PROPERTY(int rowPadding MEMBER rowPadding CONSTANT)
    Q_PROPERTY(int detailsMaxHeight MEMBER detailsMaxHeight CONSTANT)
    Q_PROPERTY(int scrollBarRoom MEMBER scrollBarRoom CONSTANT)
    Q_PROPERTY(int licenseInset MEMBER licenseInset CONSTANT)
    Q_PROPERTY(int linkHitHeight MEMBER linkHitHeight CONSTANT)
    Q_PROPERTY(int progressBarWidth MEMBER progressBarWidth CONSTANT)
    Q_PROPERTY(int progressBarHeight MEMBER progressBarHeight CONSTANT)
    Q_PROPERTY(int togglePadding MEMBER togglePadding CONSTANT)
    Q_PROPERTY(qreal toggleEdgeWidth MEMBER toggleEdgeWidth CONSTANT)
    Q_PROPERTY(int toggleRingRadius MEMBER toggleRingRadius CONSTANT)
    Q_PROPERTY(int disclosurePadding MEMBER disclosurePadding CONSTANT)
    Q_PROPERTY(int focusRingGap MEMBER focusRingGap CONSTANT)
    Q_PROPERTY(int focusRingWidth MEMBER focusRingWidth CONSTANT)
    Q_PROPERTY(int thinRingWidth MEMBER thinRingWidth CONSTANT)
    Q_PROPERTY(int thinRingRadius MEMBER thinRingRadius CONSTANT)

public:
    explicit Theme(QObject* parent = nullptr) : QObject(parent) {}

private:
#ifdef Q_OS_MACOS
    static constexpr bool macOS = true;
#else
    static constexpr bool macOS = false;
#endif
    // Qt Quick's Text.ProportionalHeight and Text.FixedHeight (its header is private).
    static constexpr int proportionalHeight = 0;
    static constexpr int fixedHeight = 1;

    // As QML's Qt.rgba(r, g, b, a) makes a colour.
    static QColor rgba(float r, float g, float b, float a) {
        return QColor::fromRgbF(r, g, b, a);
    }
    static QColor whiteAt(float opacity) {
        return rgba(1, 1, 1, opacity);
    }
    static QColor withOpacity(const QColor& c, float opacity) {
        return rgba(c.redF(), c.greenF(), c.blueF(), opacity);
    }
    static QColor hex(const char* name) {
        return QColor::fromString(QLatin1StringView(name));
    }
    // The first of the families the font list offers, else the application's.
    static QString firstInstalled(const QStringList& families);

    const QColor backdrop = rgba(0.09f, 0.10f, 0.12f, 1);

    // The named colours in their dark-appearance shades.
    const QColor white = hex("#ffffff");
    // The default text colour of the dark appearance.
    const QColor label = whiteAt(0.85f);
    const QColor disabledLabel = whiteAt(0.25f);
    const QColor gray = hex("#8e8e93");
    const QColor yellow = hex("#ffd60a");
    // Deep enough that the main button's white bold title reads at 3:1 on it at 0.85 opacity.
    const QColor green = hex("#29b44f");
    const QColor orange = hex("#ff9f0a");
    const QColor link = hex("#419cff");
    const QColor accent = hex("#0a84ff");
    // Light enough for 4.5:1 on a push button, also while hovered.
    const QColor red = hex("#ff9a90");
    // The sheet's and the questions' background.
    const QColor sheet = hex("#2c2d32");

    // Push buttons: a raised fill a step lighter than the cards, with a hairline edge.
    const QColor buttonFill = hex("#3b3d43");
    const QColor buttonHover = hex("#45474e");
    const QColor buttonPressed = hex("#2f3136");
    const QColor buttonEdge = whiteAt(0.16f);
    const QColor defaultButtonPressed = hex("#0068d6");
    const QColor defaultButtonEdge = whiteAt(0.25f);
    const QColor disabledButtonFill = whiteAt(0.05f);
    const QColor disabledButtonText = whiteAt(0.35f);

    // The main button: a green panel, darker while pressed.
    const QColor mainButtonFill = withOpacity(green, 0.85f);
    const QColor mainButtonPressed = withOpacity(green, 0.6f);

    // Text on the backdrop in lighter shades: the notice; the description, the controls' advice
    // and the open panel's folder; the main button's hint and the download's sizes and speed;
    // the version line.
    const QColor noticeText = whiteAt(0.75f);
    const QColor secondaryText = whiteAt(0.7f);
    const QColor captionText = whiteAt(0.6f);
    const QColor versionText = whiteAt(0.4f);
    const QColor placeholderText = whiteAt(0.35f);
    const QColor disabledHighlightedText = whiteAt(0.5f);
    const QColor disclosureMark = whiteAt(0.55f);
    // Well over 3:1 against the backdrop, so the toggle's empty box is plain to see.
    const QColor toggleEdge = whiteAt(0.6f);
    const QColor togglePressed = whiteAt(0.12f);
    const QColor progressTrack = whiteAt(0.12f);
    // The controls card's fill, and the error box's.
    const QColor cardFill = whiteAt(0.06f);
    const QColor errorFill = withOpacity(orange, 0.12f);
    // The controls card's separator and the edges of the sheet, the questions and the open panel.
    const QColor hairline = whiteAt(0.15f);
    // Behind the sheet, a question or the open panel.
    const QColor modalDim = rgba(0, 0, 0, 0.45f);
    const QColor transparent = QColor(Qt::transparent);
    // The robot emblem's head, top to bottom, and its face plate.
    const QColor robotHeadTop = rgba(0.75f, 0.75f, 0.75f, 1);
    const QColor robotHeadBottom = rgba(0.5f, 0.5f, 0.5f, 1);
    const QColor robotFace = rgba(0.12f, 0.12f, 0.12f, 1);

    // Text styles.
    const int gameTitleSize = 30;
    const int mainButtonTitleSize = 22;
    const int title2Size = 17;
    const int headlineSize = 13;
    const int bodySize = 13;
    const int calloutSize = 12;
    // On Linux no smaller than the smallest style of the common desktops.
    const int captionSize = macOS ? 10 : 11;
    const int caption2Size = macOS ? 10 : 11;
    // The error's details and the licence.
    const int monoSize = 11;
    // Linux's 11 px captions (and its fonts' taller lines) would make the first page taller than
    // the window opens: their lines are set 12 px apart there, and push buttons and the toggle
    // take less room above and below their titles. macOS keeps its own metrics.
    const int captionLineMode = macOS ? proportionalHeight : fixedHeight;
    const qreal captionLineHeight = macOS ? 1 : 12;
    const int buttonVerticalPadding = macOS ? 6 : 4;
    const int toggleVerticalPadding = macOS ? 2 : 1;

    // The title's rounded face. On Linux it is Comfortaa (a runtime dependency), named
    // directly so the first frame does not have to list every installed font; its heaviest
    // weight is Bold. On macOS the system's rounded design, where the font list offers it.
    const QString roundedFamily = macOS ? firstInstalled({QStringLiteral("SF Pro Rounded"),
                                                          QStringLiteral("Arial Rounded MT Bold")})
                                        : QStringLiteral("Comfortaa");
    const int roundedHeavyWeight = macOS ? QFont::ExtraBold : QFont::Bold;
    const QString monoFamily = macOS ? QStringLiteral("Menlo") : QStringLiteral("monospace");

    // The rest of the window's palette, which Qt Quick's controls and dialogs (the open panel
    // among them) draw with.
    const QColor base = hex("#3a3b40");
    const QColor alternateBase = hex("#26272c");
    const QColor button = hex("#45464c");
    const QColor disabledButton = hex("#36373c");
    const QColor light = hex("#5a5b61");
    const QColor midlight = hex("#4c4d53");
    const QColor mid = hex("#3a3b40");
    const QColor dark = hex("#202125");
    const QColor shadow = hex("#000000");
    const QColor toolTipBase = hex("#3a3b40");

    // Sizes.
    // Push buttons: their corners, padding beside the title, least width and height.
    const int buttonRadius = 8;
    const int buttonHorizontalPadding = 12;
    // Short titles such as "Cancel" get the same least width as their neighbours.
    const int buttonMinimumWidth = 72;
    const int buttonHeight = 26;
    // The main button: its corners, and its title's padding above and below.
    const int mainButtonRadius = 14;
    const int mainButtonVerticalPadding = 16;
    // The window: the size it opens at and the least it shrinks to.
    const int windowWidth = 480;
    const int windowHeight = 640;
    const int windowMinimumWidth = 480;
    const int windowMinimumHeight = 600;
    // The page: its margin on every side and the gap between its parts.
    const int pageMargin = 24;
    const int pageSpacing = 14;
    // Gaps: between a control and its caption, and between a card's lines; between controls in
    // a row or a stack; between the footer's links; between the About sheet's parts.
    const int smallSpacing = 6;
    const int controlSpacing = 8;
    const int linkSpacing = 14;
    const int sheetSpacing = 10;
    // The cards (the error box, the controls), the sheet, the questions and the open panel.
    const int cardRadius = 10;
    const int errorBoxPadding = 10;
    const int controlsCardPadding = 12;
    const int hairlineWidth = 1;
    // The corners of a text area's focus frame, the open panel's file list and the toggle's box.
    const int smallRadius = 4;
    // The About sheet: its width and margin, and the licence's box.
    const int sheetWidth = 460;
    const int sheetPadding = 20;
    const int licenseBoxHeight = 170;
    // A question and the open panel: the widest and tallest they get, the room they leave in a
    // smaller window (both sides together), and their padding.
    const int questionWidth = 400;
    const int questionRoom = 48;
    const int questionTopPadding = 4;
    const int openPanelWidth = 440;
    const int openPanelHeight = 520;
    const int openPanelRoom = 24;
    const int dialogPadding = 16;
    // The window that says why Cartwheel cannot start.
    const int sentenceWindowWidth = 420;
    const int sentenceSpacing = 16;
    // The open panel's rows: their text's padding.
    const int rowPadding = 8;
    // The error's details: the tallest their box gets before it scrolls, and the room their
    // text leaves for the scroll bar; the licence's text is also set in from its box's edge.
    const int detailsMaxHeight = 100;
    const int scrollBarRoom = 10;
    const int licenseInset = 2;
    // The footer's links take clicks over this height.
    const int linkHitHeight = 24;
    const int progressBarWidth = 200;
    const int progressBarHeight = 6;
    const int togglePadding = 4;
    const qreal toggleEdgeWidth = 1.5;
    const int toggleRingRadius = 6;
    const int disclosurePadding = 2;
    // Keyboard focus: a ring this far outside the control and this wide, or the thin ring of a
    // link or the disclosure.
    const int focusRingGap = 3;
    const int focusRingWidth = 2;
    const int thinRingWidth = 1;
    const int thinRingRadius = 3;
};
