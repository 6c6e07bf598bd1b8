/*
 * Builds the about box once, in its constructor: first the labels and buttons, then their pressed
 * and released faces, then the click actions, and last the starting faces and version text. Clicks
 * go to the help opener or hide the window, which keeps it ready to be shown again. Actions run
 * inside Trap with their own location number, so a failure reaches the reporter with the place it
 * came from.
 */
#include "FrmHelp.h"

#include "core/ErrorLocation.h"
#include "core/ReportError.h"
#include "core/Version.h"
#include "ui/skin/Artwork.h"

namespace gobbleroo {

namespace {

// Read with fromLatin1 below, so the text must stay within Latin-1.
const char kThanks[] =
    "Thank you for using the Quorvane Software Gobbleroo 2004: Zestral.  Should you need any "
    "assistance with this product, please click the help button below, then click the contact us "
    "link at the top right of the help page.  If you are experiencing a program error, please "
    "check for a new version of our software.";

}  // namespace

// The help opener is held by reference and must outlive the window, since the buttons call it long
// after construction.
FrmHelp::FrmHelp(ErrorReporter& reporter, HelpOpener& help, QString detailsAddress, QWidget* parent)
    : SkinnedWindow({QStringLiteral("frmHelp"), Artwork::ProductTitle() + " Help", 28,
                     loc::kHelpHeaderDrag, QSize(368, 213)},
                    reporter, parent),
      help_(help),
      detailsAddress_(std::move(detailsAddress)),
      faces_({QStringLiteral("Cancel"), QStringLiteral("Check Version"),
              QStringLiteral("Show Help")}) {
  AddLabel(QStringLiteral("Label1"), QRect(4, 32, 359, 67), QString::fromLatin1(kThanks), true);
  // Left empty here; Load fills in the version.
  lblVersion_ = AddLabel(QStringLiteral("lblVersion"), QRect(4, 130, 343, 15), QString(), false);
  cmdHelp_ = AddButton(QStringLiteral("cmdHelp"), QPoint(4, 186));
  cmdVersion_ = AddButton(QStringLiteral("cmdVersion"), QPoint(128, 186));
  cmdCancel_ = AddButton(QStringLiteral("cmdCancel"), QPoint(252, 186));
  // SwapFacesOf takes functions that return a face number. The captions here do not change, so
  // each function returns a constant: face(2) yields 2 whenever it is called.
  const auto face = [](int index) { return [index] { return index; }; };
  // Pressed face first, then released. The numbers follow the order of captions in faces_: Cancel
  // has 1 and 2, Check Version 3 and 4, Show Help 5 and 6.
  SwapFacesOf(cmdCancel_, faces_, face(2), face(1), loc::kHelpCancelDown, loc::kHelpCancelUp);
  SwapFacesOf(cmdVersion_, faces_, face(4), face(3), loc::kHelpVersionDown, loc::kHelpVersionUp);
  SwapFacesOf(cmdHelp_, faces_, face(6), face(5), loc::kHelpHelpDown, loc::kHelpHelpUp);
  connect(cmdCancel_, &QAbstractButton::clicked, this,
          [this] { Trap(reporter_, loc::kHelpCancelClick, [&] { hide(); }); });
  connect(cmdHelp_, &QAbstractButton::clicked, this, [this] {
    Trap(reporter_, loc::kHelpHelpClick, [&] { help_.OpenHelpPage(QStringLiteral("index.html")); });
  });
  connect(cmdVersion_, &QAbstractButton::clicked, this, [this] {
    Trap(reporter_, loc::kHelpVersionClick, [&] { help_.OpenWebPage(detailsAddress_); });
  });
  // Must stay last: it uses the button and label pointers assigned above.
  Load();
}

void FrmHelp::Load() {
  Trap(reporter_, loc::kHelpLoad, [&] {
    // These are the released faces and must match the second face given to SwapFacesOf, or a
    // button would look different after its first click.
    cmdHelp_->SetFace(faces_, 5);
    cmdVersion_->SetFace(faces_, 3);
    cmdCancel_->SetFace(faces_, 1);
    // The multiple arg calls fill the lowest-numbered place left, so their order must stay major,
    // minor, revision.
    lblVersion_->setText(QStringLiteral("You are currently using version: %1.%2.%3")
                             .arg(kVersionMajor)
                             .arg(kVersionMinor)
                             .arg(kVersionRevision));
  });
}

}  // namespace gobbleroo
