#pragma once
// TTrap "Трапеция": the map sheet of a point at a chosen scale, its corners
// (also copied to the clipboard), drawing the sheet on the plan, a block of
// sheets sent to the GIS, and a hidden search for sheets by a piece of their
// name. survey/trap_sheet.h does the computation.
//
// There is at most one window; it has no owner, stays on top and frees
// itself when closed. It reaches the GIS through the request function its
// opener gives it (the main window's conversation).
#include "survey/trap_sheet.h"
#include "platform/action_table.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

// Sends a request item over the conversation with the GIS and returns its
// reply (empty on failure).
using TrapRequest = std::function<QString(const QString &item)>;

class TTrap;
using TrapCommand = plat::ActionRow<TTrap>;

class TTrap : public QWidget {
    Q_OBJECT
public:
    explicit TTrap(TrapRequest request);
    ~TTrap() override;

    // ---- controls (each carries its member name as its object name)
    QComboBox *ComboBox2 = nullptr; // "Система"
    QComboBox *ComboBox1 = nullptr; // "Масштаб"
    QLineEdit *Edit1 = nullptr;     // "Номенклатура"
    QLineEdit *Edit2 = nullptr, *Edit3 = nullptr; // the point
    QLabel *Label2 = nullptr, *Label3 = nullptr;  // "X", "Y" (B, L in the geographic form)
    QGroupBox *RadioGroup1 = nullptr;             // "Координаты"
    QButtonGroup *RadioGroup1Items = nullptr;     // 0 "Географические", 1 "Геодезические"
    QGroupBox *GroupBox1 = nullptr;               // "Координаты углов трапеции"
    std::array<QLabel *, 8> CornerLabels{};       // Label5 .. Label12: x1 y1 .. x4 y4
    QMenu *PopupMenu1 = nullptr;
    QFrame *Panel1 = nullptr; // "Создать кучу трапеций"
    QLineEdit *Edit4 = nullptr, *Edit5 = nullptr; // "Колонок", "Рядов"
    QLabel *Label13 = nullptr;
    QComboBox *ComboBox3 = nullptr; // "Список полей"
    QFrame *Panel3 = nullptr;       // the hidden search
    QLineEdit *Edit6 = nullptr, *Edit8 = nullptr, *Edit7 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr;
    QPushButton *Button1 = nullptr; // "искать"
    QPushButton *Button2 = nullptr; // "прервать"

    int LayerField = 0;      // ComboBox3's index + 1 at its last change; 0 never chosen
    bool SearchRunning = false;

    // The window's commands, one row each.
    static std::span<const TrapCommand> Commands();

    // Recomputes the sheet from the controls, shows it and copies the corners
    // to the clipboard; nothing until a system and a scale are chosen.
    void Recalculate();
    // A ground point (northing, easting) into Edit2 and Edit3, then Recalculate.
    void SetPoint(double X, double Y);
    // The edited object's first point, when there is one, into Edit2/Edit3; true then.
    bool TakeEditedPoint();
    // The double click on GroupBox1: the sheet as a new closed object.
    void DrawSheet();
    // "Создать группой".
    void MNGroupeClick();
    // "искать" and "прервать".
    void SearchClick();
    void StopClick();
    // RadioGroup1 switched: X/B and Y/L swap in the captions, then Recalculate.
    void RadioGroup1Click();
    // The plane corners of the sheet shown (zeros before the first).
    const std::array<double, 8> &Corners() const { return corners_; }
    // Where the search writes its lines: "aaa.txt" in the user's home folder.
    static QString SearchFileName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Build();
    void Run(const std::function<void()> &command);
    bool Chosen() const;
    survey::TrapPoint PointOf(bool geographic) const;
    void Show(const survey::TrapSheet &sheet);
    // One sheet of the block from a plane centre point.
    survey::TrapSheet BlockSheet(double X, double Y);

    TrapRequest request_;
    std::array<double, 8> corners_{};
    int loops_ = 0;         // search or block running: closing waits for it
    bool closeAsked_ = false;
};

// The one window, or nullptr.
TTrap *TrapForm();
// The main window's "Трапеция": creates the window when there is none, then
// shows it without blocking, centred on the screen and on top.
void OpenTrapForm(TrapRequest request);
