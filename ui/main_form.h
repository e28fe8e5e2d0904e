#pragma once

#include <QMainWindow>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/field_panel.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QLineEdit;
class QString;

namespace ombrix {

class Prompts;
class StatusLine;
class Workspace;

struct Control;
struct FailureWording;

// The one window. The workspace's field panel is the model: the controls
// mirror every change of it and hand the user's typing and clicks back to it,
// and the menu items run the commands on it. The status line below the form
// says what the last command did and what the loaded file's header reveals.
class MainForm : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainForm(Workspace& workspace, QWidget* parent = nullptr);
    ~MainForm() override;
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // Pixels per twip: the one factor that sizes the whole form for the
    // application font and the screen.
    double Scale() const { return scale_; }
    // Places the window in the middle of its screen.
    void CenterOnScreen();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    struct MenuItem;
    struct Placed {
        const Control* control;
        QWidget* widget;
    };

    void BuildControls();
    void BuildMenu(const char* name, const char* caption, std::initializer_list<MenuItem> items);
    void BindFields();
    void Rescale();
    void Place(double scale);
    void FollowScreen();
    void Mirror(PanelField field);

    void Load();
    void Save();
    void CreateInfosheet();
    void CleanHeader();
    void RunScript();
    void EndProgram();
    void About();
    void Registration();
    void Scripts();
    void LoadDropped(const std::string& path);

    // Runs a command; a failure it does not handle becomes one "Error"
    // message, and the status line says it too. False after a failure.
    bool Attempt(const FailureWording& wording, const std::function<void()>& command);
    void ShowEvent(const QString& text);
    void ShowLoaded();
    void ShowFileReport();

    FieldPanel& panel();
    Prompts& prompts();

    Workspace& workspace_;
    FieldPanel::ListenerId mirror_;
    QWidget* client_ = nullptr;
    std::vector<Placed> placed_;
    std::map<PanelField, QLineEdit*> textBoxes_;
    std::map<PanelField, QCheckBox*> checkBoxes_;
    StatusLine* statusLine_ = nullptr;
    double scale_ = 0;
    bool followsScreen_ = false;
};

}  // namespace ombrix
