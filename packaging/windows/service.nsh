; The station service, offered by the installer: relay-monitord.exe
; registered with Windows' service manager (started at boot, as the local
; system account), its events in the Application event log under the source
; "relay-monitord". It runs the station of one configuration file; the
; installer writes an example there when there is none and never replaces
; one. The uninstaller stops and removes the service; the configuration
; stays.

!define SERVICE_NAME "relay-monitord"
; C:\ProgramData\relay-monitor (the installer works for all users).
!define CONFIG_FOLDER "$APPDATA\relay-monitor"
!define SERVICE_KEY "SYSTEM\CurrentControlSet\Services\${SERVICE_NAME}"
!define EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\${SERVICE_NAME}"

LangString ServiceSection ${LANG_ENGLISH} "Station service"
LangString ServiceSection ${LANG_LATVIAN} "Stacijas serviss"
LangString ServiceSection ${LANG_RUSSIAN} "Служба станции"
LangString ServiceText ${LANG_ENGLISH} "relay-monitord as a Windows service: monitors one station without a window, from %ProgramData%\relay-monitor\station.ini, started with Windows."
LangString ServiceText ${LANG_LATVIAN} "relay-monitord kā Windows serviss: uzrauga vienu staciju bez loga pēc %ProgramData%\relay-monitor\station.ini, startē kopā ar Windows."
LangString ServiceText ${LANG_RUSSIAN} "relay-monitord как служба Windows: следит за одной станцией без окна по %ProgramData%\relay-monitor\station.ini, запускается вместе с Windows."
LangString ServiceNotRegistered ${LANG_ENGLISH} "The station service could not be registered."
LangString ServiceNotRegistered ${LANG_LATVIAN} "Stacijas servisu neizdevās reģistrēt."
LangString ServiceNotRegistered ${LANG_RUSSIAN} "Не удалось зарегистрировать службу станции."

!include StrFunc.nsh
${StrStr}
${UnStrStr}

Var ServiceWasRunning

Section /o "$(ServiceSection)" ServiceSection
  ; The example configuration, only where there is none.
  CreateDirectory "${CONFIG_FOLDER}"
  ${IfNot} ${FileExists} "${CONFIG_FOLDER}\station.ini"
    SetOutPath "${CONFIG_FOLDER}"
    File "/oname=station.ini" "${STATION_INI}"
    SetOutPath "$INSTDIR"
  ${EndIf}

  WriteRegExpandStr HKLM "${EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\relay-monitord.exe"
  WriteRegDWORD HKLM "${EVENT_SOURCE_KEY}" "TypesSupported" 7

  nsExec::ExecToLog 'sc.exe create ${SERVICE_NAME} start= auto DisplayName= "Relay Monitor station" binPath= "\"$INSTDIR\relay-monitord.exe\" --service --config \"${CONFIG_FOLDER}\station.ini\""'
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
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/SERVICE" $1
  ${IfNot} ${Errors}
    SectionGetFlags ${ServiceSection} $1
    IntOp $1 $1 | ${SF_SELECTED}
    SectionSetFlags ${ServiceSection} $1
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
