#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QLineEdit;
class QMainWindow;
class QPushButton;

// The main window; built by build_window on the window thread.
extern QMainWindow* root;

// One-line field for the repository location; built on the window thread.
extern QLineEdit* entry1;

// One-line field for the revision; built on the window thread.
extern QLineEdit* entry2;

// The Submit button; built on the window thread.
extern QPushButton* button;

// True from the moment a request is accepted until its worker ends; set by the window thread,
// cleared by the worker.
extern std::atomic<bool> thread_running;

// Output folder of the most recent request, with a separator appended; written by the worker.
extern QString dpath;

// Asks where the output folder goes, proposing a name; empty when cancelled. Runs on the window
// thread; replaceable so that tests never wait for a person.
extern std::function<QString(const QString& proposed)> choose_output_path;

// Shows a finished folder in the file browser; runs on the window thread; replaceable for tests.
extern std::function<void(const QString& folder)> open_folder;

// Shows an information box titled with the tool name; runs on the window thread; replaceable.
extern std::function<void(const QString& text)> show_information;

// Creates the QApplication, shows the window and runs it until it is closed; returns the status.
int run_window(int& argc, char** argv);

// Builds and shows the window and its controls under an existing QApplication.
void build_window();

// The path of a packaged resource, or of the file in the current folder for a build without them.
QString get_resource_path(const QString& relative_path);

// Ends the whole process at once with status 0, abandoning any run in progress.
void on_close();

// Starts one request on a worker thread, or says a run is in progress.
void on_button_click();

// Runs one request from the two fields: check, save dialog, report, open the folder, back to Idle.
void long_running_task();
