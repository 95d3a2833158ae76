// The viewer's fixed texts and settings. Every text the window shows stands
// here once; the wording is fixed (mind the blanks after "Breite:" and "Höhe:"
// in the panel prefixes, which the start texts do not have).
#pragma once

namespace pixolo::txt {

// The window's caption, which is also the application's title (error boxes).
inline constexpr const char* SCaption = "Pixolo 1.1";
inline constexpr const char* SApplicationTitle = SCaption;

// Started where there is no screen to show the window on (standard error).
inline constexpr const char* SNoDisplay =
    "Pixolo braucht eine grafische Oberfläche, aber es ist keine da (weder DISPLAY noch "
    "WAYLAND_DISPLAY ist gesetzt). Starten Sie Pixolo in einer Desktop-Sitzung.";
// A display is named but cannot be reached (%s: "DISPLAY=:55", ...).
inline constexpr const char* SDisplayUnreachable =
    "Pixolo kann die grafische Oberfläche nicht erreichen (%s). Starten Sie Pixolo in einer "
    "Desktop-Sitzung.";

// The mask the folder list starts with, and the type patterns of the toggles.
// A toggle stands for every extension its files are found under: JPEG files
// are also named .jpeg, .jpe and .jfif, bitmaps also .dib.
inline constexpr const char* SStartMask = "*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib";
inline constexpr const char* SGifPattern = "*.GIF";
inline constexpr const char* SJpgPattern = "*.JPG;*.JPEG;*.JPE;*.JFIF";
inline constexpr const char* SBmpPattern = "*.BMP;*.DIB";
// The fourth toggle: every other picture the toolkit reads.
inline constexpr const char* SOtherPattern = "*.PNG;*.ICO;*.SVG;*.WEBP;*.TIF;*.TIFF";
inline constexpr const char* SMaskSeparator = ";";
inline constexpr const char* SAllTypesMask = "*.GIF;*.JPG;*.JPEG;*.JPE;*.JFIF;*.BMP;*.DIB";

// The two file dialogs. A filter is a list of description|pattern pairs.
inline constexpr const char* SOpenTitle = "GIF laden";
inline constexpr const char* SOpenFilter =
    "Alle Bilder (*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib)|*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib";
inline constexpr const char* SOpenFilterPrefix = "Alle Dateien (";
inline constexpr const char* SOpenFilterMiddle = ")|";
inline constexpr const char* SSaveTitle = "Speichern unter";
inline constexpr const char* SSaveFilter =
    "Bilder (*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib)|*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.bmp;*.dib";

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
inline constexpr const char* SOtherCheckHint = "Weitere Bilder anzeigen";
inline constexpr const char* SHomePageHint = "Onlineverbindung zu Zinnowa aufbauen";

// What the window's commands do, as their tool tips and the help box name
// them (the tool bar's buttons keep their hints above).
inline constexpr const char* SZoomInHint = "Vergrößern";
inline constexpr const char* SZoomOutHint = "Verkleinern";
inline constexpr const char* SFitHint = "An Fenster anpassen";
inline constexpr const char* SActualSizeHint = "Originalgröße";
inline constexpr const char* SFullScreenHint = "Vollbild ein/aus";
inline constexpr const char* SLeaveFullScreenHint = "Vollbild verlassen";
inline constexpr const char* SSlideShowHint = "Diashow ein/aus";
inline constexpr const char* SNextFrameHint = "Nächstes Bild der angehaltenen Animation";
inline constexpr const char* SPrevFrameHint = "Voriges Bild der angehaltenen Animation";
inline constexpr const char* SSlowerHint = "Animation halb so schnell";
inline constexpr const char* SFasterHint = "Animation doppelt so schnell";
inline constexpr const char* SNormalSpeedHint = "Animation im eigenen Tempo";
inline constexpr const char* STurnRightHint = "Im Uhrzeigersinn drehen";
inline constexpr const char* STurnLeftHint = "Gegen den Uhrzeigersinn drehen";
inline constexpr const char* SInfoHint = "Bildinformationen";
inline constexpr const char* SExportHint = "Als GIF exportieren...";
inline constexpr const char* SHelpHint = "Hilfe";
inline constexpr const char* SQuitHint = "Beenden";

// Key names in tool tips and the help box.
inline constexpr const char* SKeyCtrl = "Strg+";
inline constexpr const char* SKeyShift = "Umschalt+";
inline constexpr const char* SKeyAlt = "Alt+";
inline constexpr const char* SKeySpace = "Leertaste";
inline constexpr const char* SKeyLeft = "Pfeil links";
inline constexpr const char* SKeyRight = "Pfeil rechts";
inline constexpr const char* SKeyPageUp = "Bild auf";
inline constexpr const char* SKeyPageDown = "Bild ab";
inline constexpr const char* SKeyEscape = "Esc";
inline constexpr const char* SKeyOr = ", ";
inline constexpr const char* SKeysOpen = " (";
inline constexpr const char* SKeysClose = ")";

// The help box (F1): every command with its keys, the mouse, and the About line.
inline constexpr const char* SHelpTitle = "Pixolo – Hilfe";
inline constexpr const char* SHelpKeys = "Tastenkürzel:";
inline constexpr const char* SHelpKeySeparator = ":  ";
inline constexpr const char* SHelpMouse =
    "Maus:\n"
    "Doppelklick auf das Bild:  Vollbild ein/aus\n"
    "Strg+Mausrad:  Vergrößern und verkleinern\n"
    "Klick auf den freien Hintergrund:  Hintergrund weiß/schwarz";
inline constexpr const char* SHelpAbout =
    "Über Pixolo 1.1: ein kleiner, schneller Bildbetrachter für GIF-, JPEG- und BMP-Bilder und "
    "(mit „Weitere Bilder anzeigen“) PNG, WebP, TIFF, SVG und Symbole. "
    "© 1999–2025 Zinnowa Verlag";

// Status bar. Panel 0 is a fixed notice; panels 3 and 4 start without the blank.
inline constexpr const char* SNotice = "\u00A9 1999\u20132025 Zinnowa Verlag";
inline constexpr const char* SWidthStart = "Breite:";
inline constexpr const char* SHeightStart = "Höhe:";
inline constexpr const char* SWidthPrefix = "Breite: ";
inline constexpr const char* SHeightPrefix = "Höhe: ";
inline constexpr const char* SSingleFrame = "Einzelbild";
inline constexpr const char* SBitmapKind = "Windows-Bitmap";
inline constexpr const char* SJpegKind = "JPEG";
// The other pictures the toolkit reads, each by its own name.
inline constexpr const char* SPngKind = "PNG";
inline constexpr const char* SWebPKind = "WebP";
inline constexpr const char* STiffKind = "TIFF";
inline constexpr const char* SIconKind = "Symbol";
inline constexpr const char* SSvgKind = "SVG";
// A GIF: its frame count (more than one) and the version its content needs.
inline constexpr const char* SFramesSuffix = " Frames";
inline constexpr const char* SVersion87a = "Version 87a";
inline constexpr const char* SVersion89a = "Version 89a";
inline constexpr const char* SVersionUnknown = "Unbekannte Version";

// The view panel: the zoom factor ("Zoom 25 %"), the frame stepped to in a
// held animation ("Bild 3/12") and the animation's speed when not normal
// ("Tempo 50 %"), separated by blanks.
inline constexpr const char* SZoomPrefix = "Zoom ";
inline constexpr const char* SFramePrefix = "Bild ";
inline constexpr const char* SFrameOf = "/";
inline constexpr const char* SSpeedPrefix = "Tempo ";
// The view turned ("Gedreht 90°"): only the view, never the file.
inline constexpr const char* STurnPrefix = "Gedreht ";
inline constexpr const char* SDegreesSuffix = "°";
inline constexpr const char* SPercentSuffix = " %";
inline constexpr const char* SDecimalComma = ",";
inline constexpr const char* SViewSeparator = "   ";

// The picture facts (Strg+I): the dialog's title, its rows and the columns
// of its frame table.
inline constexpr const char* SInfoTitle = "Bildinformationen";
inline constexpr const char* SInfoFile = "Datei";
inline constexpr const char* SInfoFileSize = "Dateigröße";
inline constexpr const char* SInfoBytes = " Bytes";
inline constexpr const char* SInfoKind = "Typ";
inline constexpr const char* SInfoWidth = "Breite";
inline constexpr const char* SInfoHeight = "Höhe";
inline constexpr const char* SInfoGifKind = "GIF";
inline constexpr const char* SInfoVersion = "Version";
inline constexpr const char* SInfoScreen = "Logischer Bildschirm";
inline constexpr const char* SInfoGlobalColors = "Globale Farben";
inline constexpr const char* SInfoBackground = "Hintergrundindex";
inline constexpr const char* SInfoLoops = "Wiederholungen";
inline constexpr const char* SInfoLoopsForever = "endlos";
inline constexpr const char* SInfoLoopsNone = "keine";
inline constexpr const char* SInfoComment = "Kommentar";
inline constexpr const char* SInfoFrames = "Bilder";
inline constexpr const char* SInfoClose = "Schließen";
inline constexpr const char* SInfoTimes = " x ";
inline constexpr const char* SInfoMs = " ms";
inline constexpr const char* SInfoNone = "–";
inline constexpr const char* SInfoYes = "ja";
inline constexpr const char* SInfoNo = "nein";
inline constexpr const char* SColumnNumber = "Nr.";
inline constexpr const char* SColumnPosition = "Position";
inline constexpr const char* SColumnSize = "Größe";
inline constexpr const char* SColumnDelay = "Verzögerung";
inline constexpr const char* SColumnDisposal = "Entsorgung";
inline constexpr const char* SColumnTransparent = "Transparenzindex";
inline constexpr const char* SColumnLocalColors = "Lokale Farben";
inline constexpr const char* SColumnInterlaced = "Zeilensprung";
// A frame's disposal method (values 4 to 7 are shown as numbers).
inline constexpr const char* SDisposalUnspecified = "keine Angabe";
inline constexpr const char* SDisposalKeep = "behalten";
inline constexpr const char* SDisposalBackground = "Hintergrund";
inline constexpr const char* SDisposalPrevious = "vorheriges Bild";

// Exporting the picture on show as a GIF (Strg+E): the dialog, its choices
// of colour reduction and dithering, and the progress of the conversion.
inline constexpr const char* SExportTitle = "Als GIF exportieren";
inline constexpr const char* SExportFilter = "GIF-Bilder (*.gif)|*.gif";
inline constexpr const char* SExportExtension = "gif";
// Between the name and the number of a proposed name that is free ("bild-1.gif").
inline constexpr const char* SExportNumberSeparator = "-";
// The status bar once the export is written; %s is the path.
inline constexpr const char* SExportDone = "Als GIF gespeichert: %s";
inline constexpr const char* SExportMethodLabel = "Farbreduktion:";
inline constexpr const char* SExportDitherLabel = "Fehlerverteilung:";
inline constexpr const char* SExportProgress = "Umwandlung in ein GIF läuft...";
inline constexpr const char* SMethodFitted = "Angepasste Palette (beste Qualität)";
inline constexpr const char* SMethodOctree = "Optimierte Palette (256 Farben)";
inline constexpr const char* SMethodOctreeSystem = "Optimierte Palette mit den 20 Systemfarben";
inline constexpr const char* SMethodWebCube = "Websichere Farben (216)";
inline constexpr const char* SMethodHalftone = "Halbtonpalette";
inline constexpr const char* SMethodSystem20 = "20 Systemfarben";
inline constexpr const char* SMethodGreys256 = "256 Graustufen";
inline constexpr const char* SMethodFourGreys = "4 Graustufen";
inline constexpr const char* SMethodBlackWhite = "Schwarz und Weiß";
inline constexpr const char* SDitherFitted = "Nur in Verläufen";
inline constexpr const char* SDitherClosest = "Keine (nächste Farbe)";
inline constexpr const char* SDitherFloydSteinberg = "Floyd-Steinberg";
inline constexpr const char* SDitherStucki = "Stucki";
inline constexpr const char* SDitherSierra = "Sierra";
inline constexpr const char* SDitherJarvis = "Jarvis, Judice und Ninke";
inline constexpr const char* SDitherSteveArche = "Steve Arche";
inline constexpr const char* SDitherBurkes = "Burkes";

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

// How long the slideshow shows a picture (an animation: at least one pass).
inline constexpr int SlideShowMs = 5000;

// The home page the logo opens (the web link's Url).
inline constexpr const char* Url = "https://www.example.org/";

// Where the window's size and position are kept between runs (QSettings of
// the organisation and application named here).
inline constexpr const char* Organization = "Zinnowa";
inline constexpr const char* Application = "Pixolo";
inline constexpr const char* GeometryKey = "Fenster/Geometrie";

}  // namespace pixolo::settings
