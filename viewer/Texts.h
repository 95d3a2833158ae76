// The viewer's fixed texts and settings. Every text the window shows stands
// here once; the wording is fixed (mind the blanks after "Breite:" and "Höhe:"
// in the panel prefixes, which the start texts do not have).
#pragma once

namespace pixolo::txt {

// The window's caption, which is also the application's title (error boxes).
inline constexpr const char* SCaption = "Pixolo 1.1";
inline constexpr const char* SApplicationTitle = SCaption;

// The mask the folder list starts with, and the type patterns of the toggles.
inline constexpr const char* SStartMask = "*.gif;*.jpg;*.bmp";
inline constexpr const char* SGifPattern = "*.GIF";
inline constexpr const char* SJpgPattern = "*.JPG";
inline constexpr const char* SBmpPattern = "*.BMP";
inline constexpr const char* SMaskSeparator = ";";
inline constexpr const char* SAllTypesMask = "*.GIF;*.JPG;*.BMP";

// The two file dialogs. A filter is a list of description|pattern pairs.
inline constexpr const char* SOpenTitle = "GIF laden";
inline constexpr const char* SOpenFilter = "Alle Bilder (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp";
inline constexpr const char* SOpenFilterPrefix = "Alle Dateien (";
inline constexpr const char* SOpenFilterMiddle = ")|";
inline constexpr const char* SSaveTitle = "Speichern unter";
inline constexpr const char* SSaveFilter = "Bilder (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp";

// Tool tips of the tool bar.
inline constexpr const char* SOpenHint = "GIF-Datei laden";
inline constexpr const char* SSaveHint = "GIF speichern";
inline constexpr const char* SPrevHint = "Vorheriges GIF";
inline constexpr const char* SNextHint = "Nächstes GIF";
inline constexpr const char* SPauseHint = "Pause";
inline constexpr const char* SResumeHint = "Weiter";
inline constexpr const char* SGifCheckHint = "GIFs anzeigen";
inline constexpr const char* SJpgCheckHint = "JPGs anzeigen";
inline constexpr const char* SBmpCheckHint = "BMPs anzeigen";
inline constexpr const char* SHomePageHint = "Onlineverbindung zu Zinnowa aufbauen";

// Status bar. Panel 0 is a fixed notice; panels 3 and 4 start without the blank.
inline constexpr const char* SNotice = "\u00A9 1999\u20132025 Zinnowa Verlag";
inline constexpr const char* SWidthStart = "Breite:";
inline constexpr const char* SHeightStart = "Höhe:";
inline constexpr const char* SWidthPrefix = "Breite: ";
inline constexpr const char* SHeightPrefix = "Höhe: ";
inline constexpr const char* SSingleFrame = "Einzelbild";
inline constexpr const char* SBitmapKind = "Windows-Bitmap";
inline constexpr const char* SJpegKind = "JPEG";
// A GIF: its frame count (more than one) and the version its content needs.
inline constexpr const char* SFramesSuffix = " Frames";
inline constexpr const char* SVersion87a = "Version 87a";
inline constexpr const char* SVersion89a = "Version 89a";
inline constexpr const char* SVersionUnknown = "Unbekannte Version";

// The preview pane of the open dialog.
inline constexpr const char* SPreviewNone = "(Keine)";
inline constexpr const char* SPreviewSize = "%d x %d";

// The copy of a file (the save action). %s is a path.
inline constexpr const char* SCopyCaption = "Datei kopieren";
inline constexpr const char* SCopyProgress = "Kopiervorgang läuft...";
inline constexpr const char* SCopyCancel = "Abbrechen";
inline constexpr const char* SConfirmOverwrite =
    "Die Datei \"%s\" ist bereits vorhanden.\n\nSoll sie ersetzt werden?";
inline constexpr const char* SConfirmReplaceReadOnly =
    "Die Datei \"%s\" ist schreibgeschützt.\n\nSoll sie trotzdem ersetzt werden?";
inline constexpr const char* SConfirmCreateFolder =
    "Der Ordner \"%s\" ist nicht vorhanden.\n\nSoll er erstellt werden?";
inline constexpr const char* SCopyOntoItself =
    "Die Datei \"%s\" kann nicht kopiert werden: Quelle und Ziel sind dieselbe Datei.";
inline constexpr const char* SCopyReadError = "Die Datei \"%s\" kann nicht gelesen werden: %s";
inline constexpr const char* SCopyWriteError = "Die Datei \"%s\" kann nicht geschrieben werden: %s";
inline constexpr const char* SCopyFolderError = "Der Ordner \"%s\" kann nicht erstellt werden: %s";
inline constexpr const char* SCopyNotAFile = "\"%s\" ist keine Datei.";
inline constexpr const char* SCopyNoTarget = "Es wurde kein Ziel angegeben.";

// Reasons of a failed file operation (by the system's error number).
inline constexpr const char* SReasonNotFound = "Datei oder Ordner nicht gefunden.";
inline constexpr const char* SReasonAccess = "Zugriff verweigert.";
inline constexpr const char* SReasonNoSpace = "Nicht genügend Speicherplatz auf dem Datenträger.";
inline constexpr const char* SReasonReadOnly = "Der Datenträger ist schreibgeschützt.";
inline constexpr const char* SReasonNameTooLong = "Der Name ist zu lang.";
inline constexpr const char* SReasonNotFolder = "Ein Teil des Pfades ist kein Ordner.";
inline constexpr const char* SReasonIsFolder = "Am Ziel steht ein Ordner.";
inline constexpr const char* SReasonIo = "Ein-/Ausgabefehler.";
inline constexpr const char* SReasonOther = "Systemfehler %d.";

}  // namespace pixolo::txt

namespace pixolo::settings {

// The home page the logo opens (the web link's Url).
inline constexpr const char* Url = "https://www.example.org/";

}  // namespace pixolo::settings
