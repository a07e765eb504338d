; The station service, offered by the installer: relay-monitord.exe
; registered with Windows' service manager (as the local system account),
; its events in the Application event log under the source
; "relay-monitord". It runs the station of one configuration file; the
; installer writes an example there when there is none and never replaces
; one. The service starts with Windows once its configuration names a port
; (the installer's port page, or /PORT=N): until then it is started by hand,
; so that it never opens a port nobody chose. An upgrade keeps the start
; type the administrator gave it. The uninstaller stops and removes the
; service; the configuration and the station's folders stay.

!define SERVICE_NAME "relay-monitord"
; C:\ProgramData\relay-monitor (the installer works for all users).
!define CONFIG_FOLDER "$APPDATA\relay-monitor"
!define SERVICE_KEY "SYSTEM\CurrentControlSet\Services\${SERVICE_NAME}"
!define EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\${SERVICE_NAME}"

LangString ServiceSection ${LANG_ENGLISH} "Station service"
LangString ServiceSection ${LANG_LATVIAN} "Stacijas serviss"
LangString ServiceSection ${LANG_RUSSIAN} "Служба станции"
LangString ServiceText ${LANG_ENGLISH} "relay-monitord as a Windows service: monitors one station without a window, from %ProgramData%\relay-monitor\station.ini; started with Windows once its port is set."
LangString ServiceText ${LANG_LATVIAN} "relay-monitord kā Windows serviss: uzrauga vienu staciju bez loga pēc %ProgramData%\relay-monitor\station.ini; startē kopā ar Windows, kad ports ir iestatīts."
LangString ServiceText ${LANG_RUSSIAN} "relay-monitord как служба Windows: следит за одной станцией без окна по %ProgramData%\relay-monitor\station.ini; запускается вместе с Windows, когда задан порт."
LangString PortTitle ${LANG_ENGLISH} "Station service port"
LangString PortTitle ${LANG_LATVIAN} "Stacijas servisa ports"
LangString PortTitle ${LANG_RUSSIAN} "Порт службы станции"
LangString PortSubtitle ${LANG_ENGLISH} "The serial port the device of control is connected to."
LangString PortSubtitle ${LANG_LATVIAN} "Seriālais ports, kuram pievienota kontroles ierīce."
LangString PortSubtitle ${LANG_RUSSIAN} "Последовательный порт, к которому подключено контрольное устройство."
LangString PortText ${LANG_ENGLISH} "COM port number of the station (5 for COM5). Left empty, the service is installed to be started by hand: set port/field in %ProgramData%\relay-monitor\station.ini first."
LangString PortText ${LANG_LATVIAN} "Stacijas COM porta numurs (5 nozīmē COM5). Ja tukšs, serviss tiek instalēts palaišanai ar roku: vispirms iestatiet port/field failā %ProgramData%\relay-monitor\station.ini."
LangString PortText ${LANG_RUSSIAN} "Номер COM-порта станции (5 для COM5). Если пусто, служба устанавливается для запуска вручную: сначала задайте port/field в %ProgramData%\relay-monitor\station.ini."
LangString ServiceNotRegistered ${LANG_ENGLISH} "The station service could not be registered."
LangString ServiceNotRegistered ${LANG_LATVIAN} "Stacijas servisu neizdevās reģistrēt."
LangString ServiceNotRegistered ${LANG_RUSSIAN} "Не удалось зарегистрировать службу станции."

!include nsDialogs.nsh
${UnStrStr}

Var ServiceWasRunning
; The start type before this install (2 with Windows, 3 by hand); empty
; for a new service.
Var ServiceStartBefore
; The port's field as the page or /PORT= gives it, and as the configuration
; had it before.
Var ServicePort
Var ServicePortBefore
Var ServicePortField

Section /o "$(ServiceSection)" ServiceSection
  ; The configuration folder: the service (the local system account) reads
  ; it, only administrators change it; a file planted there by another
  ; user would be run by the service.
  CreateDirectory "${CONFIG_FOLDER}"
  nsExec::ExecToLog 'icacls.exe "${CONFIG_FOLDER}" /inheritance:r /grant:r "*S-1-5-18:(OI)(CI)F" "*S-1-5-32-544:(OI)(CI)F" "*S-1-5-32-545:(OI)(CI)RX"'
  Pop $0
  ; The example configuration, only where there is none, in the language
  ; of this install.
  ${IfNot} ${FileExists} "${CONFIG_FOLDER}\station.ini"
    SetOutPath "${CONFIG_FOLDER}"
    File "/oname=station.ini" "${STATION_INI}"
    SetOutPath "$INSTDIR"
    StrCpy $1 en
    ${If} $LANGUAGE == ${LANG_LATVIAN}
      StrCpy $1 lv
    ${ElseIf} $LANGUAGE == ${LANG_RUSSIAN}
      StrCpy $1 ru
    ${EndIf}
    WriteINIStr "${CONFIG_FOLDER}\station.ini" "window" "language" $1
  ${EndIf}
  ${If} $ServicePort != ""
    WriteINIStr "${CONFIG_FOLDER}\station.ini" "port" "field" $ServicePort
  ${EndIf}
  FlushINI "${CONFIG_FOLDER}\station.ini"

  ; With Windows once a port is set; by hand until then, and where the
  ; administrator chose so for a service whose port was set.
  ReadINIStr $1 "${CONFIG_FOLDER}\station.ini" "port" "field"
  StrCpy $2 demand
  ${If} $1 != ""
    StrCpy $2 auto
  ${EndIf}
  ${If} $ServiceStartBefore == 3
  ${AndIf} $ServicePortBefore != ""
    StrCpy $2 demand
  ${EndIf}

  WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\relay-monitord.exe"
  WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "TypesSupported" 7

  nsExec::ExecToLog 'sc.exe create ${SERVICE_NAME} start= $2 DisplayName= "Relay Monitor station" binPath= "\"$INSTDIR\relay-monitord.exe\" --service --config \"${CONFIG_FOLDER}\station.ini\""'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(ServiceNotRegistered) (sc.exe: $0)" /SD IDOK
  ${Else}
    nsExec::ExecToLog 'sc.exe description ${SERVICE_NAME} "Monitors one relay station without a window (relay-monitord)."'
    Pop $0
    ; An upgrade starts again what ran before it.
    ${If} $ServiceWasRunning == 1
      nsExec::ExecToLog 'sc.exe start ${SERVICE_NAME}'
      Pop $0
    ${EndIf}
  ${EndIf}
SectionEnd

; Called by .onInit: /SERVICE on the command line selects the service (for
; silent roll-outs); an installed service keeps its place in an upgrade.
Function ServiceOnInit
  StrCpy $ServiceWasRunning 0
  StrCpy $ServiceStartBefore ""
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SERVICE" $1
  ${IfNot} ${Errors}
    SectionGetFlags ${ServiceSection} $1
    IntOp $1 $1 | ${SF_SELECTED}
    SectionSetFlags ${ServiceSection} $1
  ${EndIf}
  ; /PORT=5: the service's port (COM5) for a silent install.
  ClearErrors
  ${GetOptions} $0 "/PORT=" $1
  ${IfNot} ${Errors}
    Push $1
    Call ServicePortText
    Pop $ServicePort
  ${Else}
    ReadINIStr $ServicePort "${CONFIG_FOLDER}\station.ini" "port" "field"
  ${EndIf}
  ReadINIStr $ServicePortBefore "${CONFIG_FOLDER}\station.ini" "port" "field"
  ClearErrors
  ReadRegDWORD $1 HKLM "${SERVICE_KEY}" "Start"
  ${IfNot} ${Errors}
    StrCpy $ServiceStartBefore $1
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKLM "${SERVICE_KEY}" "ImagePath"
  ${IfNot} ${Errors}
    SectionGetFlags ${ServiceSection} $1
    IntOp $1 $1 | ${SF_SELECTED}
    SectionSetFlags ${ServiceSection} $1
    nsExec::ExecToStack 'sc.exe query ${SERVICE_NAME}'
    Pop $0
    Pop $1
    ${StrStr} $2 $1 "RUNNING"
    ${If} $2 != ""
      StrCpy $ServiceWasRunning 1
    ${EndIf}
  ${EndIf}
FunctionEnd

; The port's field from what was typed: "5", "COM5" and "com5 " give 5.
Function ServicePortText
  Exch $0
  Push $1
  StrCpy $1 $0 3
  ${If} $1 == "COM"
    StrCpy $0 $0 "" 3
  ${EndIf}
  ; No blanks around it.
  ${Do}
    StrCpy $1 $0 1
    ${If} $1 != " "
      ${Break}
    ${EndIf}
    StrCpy $0 $0 "" 1
  ${Loop}
  ${Do}
    StrCpy $1 $0 1 -1
    ${If} $1 != " "
      ${Break}
    ${EndIf}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd

; The port page: only when the service is ticked.
Function ServicePortPage
  ${IfNot} ${SectionIsSelected} ${ServiceSection}
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(PortTitle)" "$(PortSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 40u "$(PortText)"
  Pop $0
  ${NSD_CreateLabel} 0 50u 24u 12u "COM"
  Pop $0
  ${NSD_CreateText} 26u 48u 50u 12u "$ServicePort"
  Pop $ServicePortField
  nsDialogs::Show
FunctionEnd

Function ServicePortPageLeave
  ${NSD_GetText} $ServicePortField $0
  Push $0
  Call ServicePortText
  Pop $ServicePort
FunctionEnd

; Stops the service (its stop saves the log) and removes it.
Function un.RemoveService
  ClearErrors
  ReadRegStr $0 HKLM "${SERVICE_KEY}" "ImagePath"
  ${If} ${Errors}
    Return
  ${EndIf}
  nsExec::ExecToLog 'sc.exe stop ${SERVICE_NAME}'
  Pop $0
  ; Until the manager says it stopped, at most a minute.
  StrCpy $3 0
  ${Do}
    nsExec::ExecToStack 'sc.exe query ${SERVICE_NAME}'
    Pop $0
    Pop $1
    ${UnStrStr} $2 $1 "STOPPED"
    ${If} $2 != ""
    ${OrIf} $3 >= 120
      ${Break}
    ${EndIf}
    Sleep 500
    IntOp $3 $3 + 1
  ${Loop}
  nsExec::ExecToLog 'sc.exe delete ${SERVICE_NAME}'
  Pop $0
  DeleteRegKey HKLM "${EVENT_SOURCE_KEY}"
FunctionEnd
