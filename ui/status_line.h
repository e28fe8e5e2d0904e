#pragma once

#include <QLabel>
#include <map>

namespace ombrix {

// The line below the form that says what the last command did and what the
// loaded file's header says, and then on lines of its own what the database
// says. The first two parts run on as one text that wraps into at most
// `shownLines` lines, what does not fit ending in an ellipsis; the database's
// line is always shown whole. The line keeps its height whatever it shows
// unless a database line needs more than its room. The tool tip holds every
// part whole, one to a line.
class StatusLine : public QLabel {
    Q_OBJECT

  public:
    enum class Part { event, header, database };
    // Enough for a short event and the longest report of a real header at the
    // narrowest window; a window that has a database adds `databaseLines` for its line.
    static constexpr int shownLines = 3;
    // The room of the database's line: the usual line wraps once at the narrowest window.
    static constexpr int databaseLines = 2;

    explicit StatusLine(QWidget* parent = nullptr);

    void Show(Part part, const QString& text);
    QString Text(Part part) const;
    // Every part whole, one to a line: what the tool tip shows.
    QString WholeText() const;
    // Keeps the text `margin` pixels from the window's sides and bottom.
    void SetMargin(int margin);
    // The number of lines the line is high at least, whatever it shows.
    void SetShownLines(int lines);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Refit();

    // In the order of Part, which is the order they are shown in.
    std::map<Part, QString> parts_;
    int shownLines_ = shownLines;
};

}  // namespace ombrix
