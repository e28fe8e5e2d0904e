#pragma once

#include <QMainWindow>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "core/field_panel.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QString;

namespace ombrix {

class Prompts;
class Workspace;

struct FailureWording;

// The one window. The workspace's field panel is the model: the controls
// mirror every change of it and hand the user's typing and clicks back to it,
// and the menu items run the commands on it. A status line says what the
// loaded file's header and size reveal.
class MainForm : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainForm(Workspace& workspace, QWidget* parent = nullptr);
    ~MainForm() override;
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    struct MenuItem;

    void BuildControls();
    void BuildMenu(const char* name, const char* caption, std::initializer_list<MenuItem> items);
    void BuildStatusLine();
    void BindFields();
    void FitFont();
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

    // Runs a command; a failure it does not handle becomes one "Error" message.
    void Attempt(const FailureWording& wording, const std::function<void()>& command);
    void ShowFileReport();
    void SetFileReport(const QString& text);

    FieldPanel& panel();
    Prompts& prompts();

    Workspace& workspace_;
    FieldPanel::ListenerId mirror_;
    std::map<PanelField, QLineEdit*> textBoxes_;
    std::map<PanelField, QCheckBox*> checkBoxes_;
    QLabel* fileReport_ = nullptr;
};

}  // namespace ombrix
