// The reference of the start-up figure: a bare Qt Widgets program that puts an
// icon in the tray and, on a click of it, shows one window with 50 text rows,
// as large as Quillet's pop-up. With QUILLET_TRACE_LIST_PAINT set it writes the
// line of the clip list's paint trace after each paint of its rows:
// "list-paint <CLOCK_MONOTONIC ns> rows=<rows> drawn=<first>-<last>".
#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kRows = 50;

class TracedRows : public QListWidget {
 public:
  TracedRows() : trace_(qEnvironmentVariableIsSet("QUILLET_TRACE_LIST_PAINT")) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QListWidget::paintEvent(event);
    if (!trace_) return;
    const int first = indexAt(QPoint(1, 1)).row();
    const QModelIndex bottom = indexAt(QPoint(1, viewport()->height() - 2));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "list-paint %lld rows=%d drawn=%d-%d\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, count(), first,
                 bottom.isValid() ? bottom.row() : count() - 1);
    std::fflush(stderr);
  }

 private:
  const bool trace_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  TracedRows rows;
  rows.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  rows.resize(360, 700);
  for (int i = 0; i < kRows; ++i)
    rows.addItem(QStringLiteral("Text row %1 of the bare reference program").arg(i + 1));

  QPixmap icon(22, 22);
  icon.fill(Qt::darkGray);
  QSystemTrayIcon tray{QIcon(icon)};
  QObject::connect(&tray, &QSystemTrayIcon::activated, &rows, [&rows] {
    const QPoint point = QCursor::pos();
    rows.move(point.x() - rows.width(), point.y() + 20);
    rows.show();
    rows.raise();
    rows.activateWindow();
  });
  tray.show();
  return app.exec();
}
