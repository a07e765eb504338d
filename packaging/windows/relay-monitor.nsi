; The Windows installer of the monitor, built on Linux by scripts/windows
; with makensis:
;   makensis -DVERSION=1.2.3 -DFILES=files.nsh -DUNFILES=unfiles.nsh
;            -DICON=relay-monitor.ico -DOUTFILE=setup.exe relay-monitor.nsi
; FILES installs the program's folder (File lines), UNFILES removes exactly
; those files again, so an uninstall never touches what it did not bring.
; Optional: -DSERVICE when relay-monitord.exe is among the files.
;
; Per machine into Program Files, one Start menu folder, registered with
; Windows as an uninstallable program; a newer version installs over an
; older one in place; /S installs silently (for roll-outs), /D=FOLDER picks
; the folder (last on the line, quoted or not).

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include x64.nsh
!include StrFunc.nsh
${StrStr}

!define NAME "Relay Monitor"
!define PUBLISHER "The Relay Monitor developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\relay-monitor"
; The folder the shortcuts start the monitor in, so that its serial trace
; file `temp` can be written: the user's own, not the read-only program
; folder. Kept unexpanded in the shortcut: each user's own folder.
!define WORKING_FOLDER "%LOCALAPPDATA%\relay-monitor"

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
; An upgrade goes where the older version is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} ${VERSION} setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartMonitor

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!ifdef SERVICE
; The station service's port, when the service is ticked.
Page custom ServicePortPage ServicePortPageLeave
!endif
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Latvian"
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_RESERVEFILE_LANGDLL

LangString ProgramSection ${LANG_ENGLISH} "Relay Monitor"
LangString ProgramSection ${LANG_LATVIAN} "Relay Monitor"
LangString ProgramSection ${LANG_RUSSIAN} "Relay Monitor"
LangString ProgramText ${LANG_ENGLISH} "The monitor and its Start menu entry."
LangString ProgramText ${LANG_LATVIAN} "Monitors un tā ieraksts izvēlnē Sākt."
LangString ProgramText ${LANG_RUSSIAN} "Монитор и его пункт в меню «Пуск»."
LangString NeedsX64 ${LANG_ENGLISH} "${NAME} needs 64-bit Windows."
LangString NeedsX64 ${LANG_LATVIAN} "${NAME} vajag 64 bitu Windows."
LangString NeedsX64 ${LANG_RUSSIAN} "Для ${NAME} нужна 64-разрядная Windows."
LangString OlderNotRemoved ${LANG_ENGLISH} "The installed version could not be removed first; close ${NAME} and try again."
LangString OlderNotRemoved ${LANG_LATVIAN} "Instalēto versiju neizdevās vispirms noņemt; aizveriet ${NAME} un mēģiniet vēlreiz."
LangString OlderNotRemoved ${LANG_RUSSIAN} "Не удалось сначала удалить установленную версию; закройте ${NAME} и повторите."

; /D="C:\Some Folder": the installer's own reading of /D= refuses the quotes
; and forgets the folder; the folder between them counts. (The command line
; as Windows has it: the installer's copy ends before /D=.)
Function QuotedInstallFolder
  System::Call 'kernel32::GetCommandLineW() t .r0'
  ${StrStr} $1 $0 ' /D="'
  ${If} $1 == ""
    Return
  ${EndIf}
  StrCpy $1 $1 "" 5
  ; Up to the closing quote, or to the end of the line.
  StrCpy $2 0
  ${Do}
    StrCpy $3 $1 1 $2
    ${If} $3 == '"'
    ${OrIf} $3 == ""
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $1 $1 $2
  ${If} $1 != ""
    StrCpy $INSTDIR $1
  ${EndIf}
FunctionEnd

Function .onInit
  SetShellVarContext all
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "$(NeedsX64)" /SD IDOK
    Abort
  ${EndIf}
  Call QuotedInstallFolder
  !insertmacro MUI_LANGDLL_DISPLAY
  !ifdef SERVICE
  Call ServiceOnInit
  !endif
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Function StartMonitor
  ; As the Start menu entry does: in the user's own folder.
  SetShellVarContext current
  CreateDirectory "$LOCALAPPDATA\relay-monitor"
  SetOutPath "$LOCALAPPDATA\relay-monitor"
  SetShellVarContext all
  Exec '"$INSTDIR\relay-monitor.exe"'
FunctionEnd

Section "$(ProgramSection)" ProgramSection
  SectionIn RO

  ; An older version in the same folder goes first, by its own uninstaller
  ; (it knows its own files); what users made stays.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ClearErrors
    ExecWait '"$INSTDIR\uninstall.exe" /S /UPGRADE _?=$INSTDIR' $0
    ${If} ${Errors}
    ${OrIf} $0 != 0
      MessageBox MB_ICONSTOP|MB_OK "$(OlderNotRemoved)" /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}

  SetOutPath "$INSTDIR"
  !include "${FILES}"
  File "/oname=relay-monitor.ico" "${ICON}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The user who installs gets the working folder now; every start of the
  ; monitor makes it too (its journal lives there).
  SetShellVarContext current
  CreateDirectory "$LOCALAPPDATA\relay-monitor"
  SetShellVarContext all

  !ifdef MOSQUITTO_EXAMPLES
  ; Access rules for the plant's broker, an example beside the
  ; configuration (C:\ProgramData\relay-monitor), written anew each time.
  SetOutPath "$APPDATA\relay-monitor\mosquitto"
  File "${MOSQUITTO_EXAMPLES}\relay-monitor.acl"
  File "${MOSQUITTO_EXAMPLES}\relay-monitor.conf"
  SetOutPath "$INSTDIR"
  !endif

  CreateDirectory "$SMPROGRAMS\${NAME}"
  StrCpy $OUTDIR "${WORKING_FOLDER}"
  CreateShortcut "$SMPROGRAMS\${NAME}\${NAME}.lnk" "$INSTDIR\relay-monitor.exe" "" \
    "$INSTDIR\relay-monitor.ico" 0 SW_SHOWNORMAL "" "${NAME}"
  !ifdef PLANT
  CreateShortcut "$SMPROGRAMS\${NAME}\${NAME} (plant).lnk" "$INSTDIR\relay-monitor.exe" \
    "--plant" "$INSTDIR\relay-monitor.ico" 0 SW_SHOWNORMAL "" "${NAME} (plant)"
  !endif
  SetOutPath "$INSTDIR"

  ; Apps & features.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\relay-monitor.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; After the program: an upgrade's older uninstaller removes the service
; first, and the service's program is in place before it is registered.
!ifdef SERVICE
!include "service.nsh"
!endif

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${ProgramSection} "$(ProgramText)"
  !ifdef SERVICE
  !insertmacro MUI_DESCRIPTION_TEXT ${ServiceSection} "$(ServiceText)"
  !endif
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  !ifdef SERVICE
  Call un.RemoveService
  !endif
  !include "${UNFILES}"
  Delete "$INSTDIR\relay-monitor.ico"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ; An upgrade's uninstall leaves the rest to the new version, which
  ; writes it anew.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/UPGRADE" $1
  ${If} ${Errors}
    Delete "$APPDATA\relay-monitor\mosquitto\relay-monitor.acl"
    Delete "$APPDATA\relay-monitor\mosquitto\relay-monitor.conf"
    RMDir "$APPDATA\relay-monitor\mosquitto"
    Delete "$SMPROGRAMS\${NAME}\${NAME}.lnk"
    Delete "$SMPROGRAMS\${NAME}\${NAME} (plant).lnk"
    RMDir "$SMPROGRAMS\${NAME}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  ; The log files (C:\kelmira), the settings (%APPDATA%\relay-monitor) and
  ; the journal (%LOCALAPPDATA%\relay-monitor) are the users' and stay.
SectionEnd
