// Every public header of Quillex.
#pragma once

#include <afxcmn.h>
#include <afxmt.h>
#include <afxwin.h>

#include <platform/xml/XmlNode.h>

#include <quillex/audio/BeConfig.h>
#include <quillex/audio/BinFile.h>
#include <quillex/audio/GraphHelper.h>
#include <quillex/audio/MP3Info.h>
#include <quillex/audio/MP3OutFile.h>
#include <quillex/audio/MP3SettingsDialog.h>
#include <quillex/audio/Media.h>
#include <quillex/audio/MediaFile.h>
#include <quillex/audio/PeakFile.h>
#include <quillex/audio/PlaybackManager.h>
#include <quillex/audio/PlayerStatus.h>
#include <quillex/audio/SoundFile.h>
#include <quillex/audio/SoundFilePlayer.h>
#include <quillex/audio/SoundPlayer.h>
#include <quillex/audio/WaveDump.h>
#include <quillex/audio/WaveFile.h>
#include <quillex/audio/WaveOut.h>
#include <quillex/audio/karaoke/BinConversion.h>
#include <quillex/audio/karaoke/KmaFile.h>
#include <quillex/audio/karaoke/McgFile.h>
#include <quillex/audio/karaoke/UnzipBridge.h>
#include <quillex/audio/karaoke/Unzipper.h>

#include <quillex/foundation/BitmapProgressCtrl.h>
#include <quillex/foundation/Blowfish.h>
#include <quillex/foundation/Buffer.h>
#include <quillex/foundation/ConsoleOutputReader.h>
#include <quillex/foundation/FileSearch.h>
#include <quillex/foundation/FileVersionInfo.h>
#include <quillex/foundation/Locks.h>
#include <quillex/foundation/ProgressDialog.h>
#include <quillex/foundation/RegistryArchive.h>
#include <quillex/foundation/RegistryXml.h>
#include <quillex/foundation/SettingsResetter.h>
#include <quillex/foundation/SubclassWnd.h>
#include <quillex/foundation/Undo.h>
#include <quillex/cdg/Emulator.h>
#include <quillex/cdg/EmulatorDirectX.h>
#include <quillex/cdg/InputFile.h>
#include <quillex/cdg/Renderer.h>
#include <quillex/cdg/Scanner.h>

#include <quillex/foundation/Buffer.h>
#include <quillex/foundation/EXParser.h>
#include <quillex/foundation/Locks.h>
#include <quillex/foundation/ProgressDialog.h>
#include <quillex/foundation/SubclassWnd.h>

#include <quillex/controls/ColourPicker.h>
#include <quillex/controls/ColourPopup.h>
#include <quillex/controls/CoolButton.h>
#include <quillex/controls/HyperLink2.h>
#include <quillex/controls/ProSliderCtrl.h>
#include <quillex/controls/SplitterControl.h>
#include <quillex/controls/VisualStylesXP.h>
#include <quillex/controls/grid/GridListCtrlEx.h>
#include <quillex/controls/html/PPDrawManager.h>
#include <quillex/controls/html/PPHtmlDrawer.h>
#include <quillex/controls/html/PPHtmlStatic.h>
#include <quillex/controls/ve/ButtonVE.h>
#include <quillex/controls/ve/ButtonVE2.h>
#include <quillex/controls/ve/ButtonVE_Base.h>
#include <quillex/controls/ve/ButtonVE_Helper.h>
#include <quillex/controls/ve/ButtonVE_Image.h>
#include <quillex/controls/ve/ButtonVE_Menu.h>
#include <quillex/controls/ve/ButtonVE_Task.h>
#include <quillex/controls/ve/DCBitmap.h>
#include <quillex/controls/ve/StaticVE.h>
#include <quillex/controls/ve/TaskDialogVE.h>

#include <quillex/imaging/CeXDib.h>
#include <quillex/imaging/DCHelpers.h>
#include <quillex/imaging/Dib.h>
#include <quillex/imaging/DibFont.h>
#include <quillex/imaging/DibHqx.h>
#include <quillex/imaging/ImageFiles.h>
#include <quillex/imaging/ImageLists.h>

#include <quillex/windows/DisplayItems.h>
#include <quillex/windows/skin/SkinDialog.h>
#include <quillex/windows/skin/SkinDialogItem.h>
#include <quillex/windows/skin/SkinWithControlsDialog.h>
#include <quillex/online/CDDB.h>
#include <quillex/online/Download.h>
#include <quillex/online/SelectCDDialog.h>
#include <quillex/online/VersionChecker.h>
#include <quillex/online/WebPage.h>
