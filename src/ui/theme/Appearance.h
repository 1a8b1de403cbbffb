#pragma once

#include <QObject>

#include <optional>

class QColor;

// Light or dark: which value of each palette colour is drawn.
//
// Qt 6.4 has no colour-scheme API, so the appearance is read from the application palette that the
// platform theme provides: dark when its window colour is dark. It is checked again whenever the
// application palette or the theme changes. Our own colours never go into the application palette
// (the rule would then read its own output). Tests fix the appearance with an override.
//
// Main thread only.
class Appearance : public QObject {
    Q_OBJECT

public:
    enum class Mode { Light, Dark };

    // The one watcher; made on first use (after the QApplication).
    static Appearance& instance();

    // The appearance to draw in now: the override when one is set, else the detected one.
    static Mode current();
    static bool isDark() { return current() == Mode::Dark; }

    // Dark when the colour's lightness is below 128; light otherwise and for an invalid colour.
    static Mode fromWindowColor(const QColor& window);

    // Fixes the appearance (tests, screenshots); no value returns to detection. Repaints every widget
    // and emits `changed()` when the effective appearance changes.
    static void setOverride(std::optional<Mode> mode);
    static std::optional<Mode> override();

Q_SIGNALS:
    // The effective appearance changed; widgets have been asked to repaint.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance();
    Mode detect() const;
    void recheck();

    Mode m_effective = Mode::Light;
    std::optional<Mode> m_override;
};
