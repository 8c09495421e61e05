#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <qqmlintegration.h>

// A colour with its alpha set to `fraction` of full.
QColor withAlpha(const QColor &color, qreal fraction);
// `top` composed over `bottom` (source-over); opaque when `bottom` is.
QColor over(const QColor &top, const QColor &bottom);

// The complete HUD look for one brightness: the colour roles, the text styles and the
// settings of every control kind. The Material style and the app's own controls read it.
struct HudTheme {
    Q_GADGET
    QML_VALUE_TYPE(hudTheme)
    Q_PROPERTY(bool dark MEMBER dark)
    // Colour roles.
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor onAccent MEMBER onAccent)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor text MEMBER text)
    Q_PROPERTY(QColor muted MEMBER muted)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor raised MEMBER raised)
    Q_PROPERTY(QColor page MEMBER page)
    Q_PROPERTY(QColor bars MEMBER bars)
    Q_PROPERTY(QColor drawer MEMBER drawer)
    Q_PROPERTY(QColor fieldFill MEMBER fieldFill)
    Q_PROPERTY(QColor chip MEMBER chip)
    Q_PROPERTY(QColor snackBar MEMBER snackBar)
    Q_PROPERTY(QColor snackBarText MEMBER snackBarText)
    // Brand colours: as given in the dark variant, shaded darker in the light one so that they
    // read as text on its pale backgrounds.
    Q_PROPERTY(QColor lime MEMBER lime)
    Q_PROPERTY(QColor orange MEMBER orange)
    Q_PROPERTY(QColor mint MEMBER mint)
    Q_PROPERTY(QColor amber MEMBER amber)
    Q_PROPERTY(QColor red MEMBER red)
    // Text on a red badge.
    Q_PROPERTY(QColor onRed MEMBER onRed)
    // The bright lime, for the surfaces that stay dark in both variants (snack bar, greeting).
    Q_PROPERTY(QColor nightLime MEMBER nightLime)
    // Control settings.
    Q_PROPERTY(QColor appBarBorder MEMBER appBarBorder)
    Q_PROPERTY(QColor cardColor MEMBER cardColor)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder)
    Q_PROPERTY(QColor outlinedBorder MEMBER outlinedBorder)
    Q_PROPERTY(QColor dialogBorder MEMBER dialogBorder)
    Q_PROPERTY(QColor sheetBorder MEMBER sheetBorder)
    Q_PROPERTY(QColor snackBarBorder MEMBER snackBarBorder)
    Q_PROPERTY(QColor switchTrackOn MEMBER switchTrackOn)
    Q_PROPERTY(QColor selectedTile MEMBER selectedTile)
    Q_PROPERTY(QColor segmentSelected MEMBER segmentSelected)
    Q_PROPERTY(QColor segmentBorder MEMBER segmentBorder)
    Q_PROPERTY(QColor railIndicator MEMBER railIndicator)
    Q_PROPERTY(QColor navIndicator MEMBER navIndicator)
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius)
    Q_PROPERTY(qreal fieldRadius MEMBER fieldRadius)
    Q_PROPERTY(qreal fieldFocusWidth MEMBER fieldFocusWidth)
    Q_PROPERTY(qreal fieldPadding MEMBER fieldPadding)
    Q_PROPERTY(qreal buttonRadius MEMBER buttonRadius)
    Q_PROPERTY(qreal fabRadius MEMBER fabRadius)
    Q_PROPERTY(qreal chipRadius MEMBER chipRadius)
    Q_PROPERTY(qreal dialogRadius MEMBER dialogRadius)
    Q_PROPERTY(qreal sheetRadius MEMBER sheetRadius)
    Q_PROPERTY(qreal snackBarRadius MEMBER snackBarRadius)
    Q_PROPERTY(qreal menuRadius MEMBER menuRadius)
    // Text styles.
    Q_PROPERTY(QFont body MEMBER body)
    Q_PROPERTY(QFont titleLarge MEMBER titleLarge)
    Q_PROPERTY(QFont titleMedium MEMBER titleMedium)
    Q_PROPERTY(QFont labelMedium MEMBER labelMedium)
    Q_PROPERTY(QFont appBarTitle MEMBER appBarTitle)
    Q_PROPERTY(QFont filledLabel MEMBER filledLabel)
    Q_PROPERTY(QFont outlinedLabel MEMBER outlinedLabel)
    Q_PROPERTY(QFont textLabel MEMBER textLabel)

public:
    enum class Brightness { Light, Dark };

    bool dark = true;
    QColor accent, onAccent, secondary, surface, text, muted, outline, raised, page, bars, drawer, fieldFill,
        chip, snackBar, snackBarText;
    QColor lime, orange, mint, amber, red, onRed, nightLime;
    QColor appBarBorder, cardColor, cardBorder, outlinedBorder, dialogBorder, sheetBorder, snackBarBorder,
        switchTrackOn, selectedTile, segmentSelected, segmentBorder, railIndicator, navIndicator;
    qreal cardRadius = 16, fieldRadius = 12, fieldFocusWidth = 1.6, fieldPadding = 12, buttonRadius = 12,
          fabRadius = 16, chipRadius = 20, dialogRadius = 18, sheetRadius = 22, snackBarRadius = 12,
          menuRadius = 12;
    QFont body, titleLarge, titleMedium, labelMedium, appBarTitle, filledLabel, outlinedLabel, textLabel;

    bool operator==(const HudTheme &) const = default;
};

// The HUD look for one brightness. Pure: the same brightness always gives an equal theme.
HudTheme buildHudTheme(HudTheme::Brightness brightness);

// The theme in force, for QML. The app root sets `dark`; everything else binds to `theme`.
class Hud : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(HudTheme theme READ theme NOTIFY changed)

public:
    explicit Hud(QObject *parent = nullptr);

    bool dark() const { return m_theme.dark; }
    void setDark(bool dark);
    const HudTheme &theme() const { return m_theme; }

    Q_INVOKABLE QColor alpha(const QColor &color, qreal fraction) const { return withAlpha(color, fraction); }
    Q_INVOKABLE QColor over(const QColor &top, const QColor &bottom) const { return ::over(top, bottom); }

Q_SIGNALS:
    void changed();

private:
    HudTheme m_theme;
};
