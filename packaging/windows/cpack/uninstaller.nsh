; The uninstaller: the files its record lists, set aside and then removed, so that it ends
; with all of them gone or none; the key and the shortcuts with them where the key names
; this folder (a copy of the folder, a backup, uninstalls its own files only). A user's
; own files stay, and with them the folder, which the wizard then names, and which a
; list of them (${KEPT_LIST}) marks as this program's for the next install.
!insertmacro FOLDER_FREE_FUNCTIONS "un."
!insertmacro TRANSACTION_FUNCTIONS "un."

Var left ; what the uninstaller left in the folder: a user's files, a path a line

Function un.onInit
    Call un.TakeSetupMutex
    Push $INSTDIR
    Call un.CanonicalFolder
    Pop $INSTDIR
FunctionEnd

; Adds the files in the folder on the stack, and in its folders, to what is left: their
; paths below $INSTDIR, a line each.
Function un.ListLeft
    Exch $0
    Push $1
    Push $2
    Push $3
    StrLen $3 "$INSTDIR\"
    FindFirst $1 $2 "$0\*"
    ${DoUntil} $2 == ""
        ${If} $2 != "."
        ${AndIf} $2 != ".."
        ${AndIf} "$0\$2" != "$INSTDIR\${KEPT_LIST}"
            ${If} ${FileExists} "$0\$2\*.*"
                Push "$0\$2"
                Call un.ListLeft
            ${Else}
                StrCpy $2 "$0\$2" "" $3
                ; A string holds NSIS_MAX_STRLEN characters: a long list ends with "…".
                StrLen $3 $left
                ${If} $3 < 700
                    StrCpy $left "$left$2$\r$\n"
                ${Else}
                    StrCpy $3 $left 3 -3
                    ${IfThen} $3 != "…$\r$\n" ${|} StrCpy $left "$left…$\r$\n" ${|}
                ${EndIf}
                StrLen $3 "$INSTDIR\"
            ${EndIf}
        ${EndIf}
        FindNext $1 $2
    ${Loop}
    FindClose $1
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; Run from the folder itself (_?=FOLDER), the uninstaller cannot remove its own image,
; which Windows lets it move: out to the temporary files, on the same drive, where it is
; removed at the next start.
Function un.MoveOwnImageOut
    ${If} $EXEPATH == "$INSTDIR\uninstall.exe"
        Delete "$TEMP\playstore-recovery-uninstall.exe"
        ClearErrors
        Rename $EXEPATH "$TEMP\playstore-recovery-uninstall.exe"
        ${If} ${Errors}
            Delete /REBOOTOK $EXEPATH
        ${Else}
            Delete /REBOOTOK "$TEMP\playstore-recovery-uninstall.exe"
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "Uninstall"
    SetDetailsPrint textonly
    Call un.FinishStoppedRun
    Call un.MakeFolderFree
    Call un.Recover
    Call un.MarkRun
    Call un.SetAside
    ${If} $list_failed == ""
        Call un.Commit
        ${If} ${Errors}
            Call un.PutBack
            Pop $0
            ${If} $0 != ""
                !insertmacro NOT_WHOLE $0
            ${EndIf}
            StrCpy $list_failed "$INSTDIR\${EARLIER_LIST}"
        ${EndIf}
    ${EndIf}
    ${If} $list_failed != ""
        Call un.ForgetRun
        !insertmacro REFUSE "다음 파일을 지우지 못해서 제거하지 않았습니다.$\r$\n아무것도 바꾸지 않았습니다.$\r$\n$\r$\n$list_failed$\r$\n$\r$\n그 파일을 연 프로그램을 닫은 뒤 다시 제거하세요."
    ${EndIf}
    Call un.MarkRunPastNoReturn
    Call un.RemoveEmptiedFolders
    Call un.FinishAside
    Call un.RemoveNames
    Call un.MoveOwnImageOut
    Delete "$INSTDIR\${KEPT_LIST}"
    RMDir "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\*.*"
        StrCpy $left ""
        Push $INSTDIR
        Call un.ListLeft
        ClearErrors
        FileOpen $0 "$INSTDIR\${KEPT_LIST}" w
        FileWriteUTF16LE $0 "; ${PROGRAM_NAME}: 제거한 뒤 남은 사용자의 파일$\r$\n$left"
        !insertmacro END_LIST $0
        FileClose $0
        MessageBox MB_OK|MB_ICONINFORMATION "${PROGRAM_NAME}을 제거했습니다.$\r$\n프로그램 폴더에 있던 다음 파일은 지우지 않고 남겨 두었습니다.$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\n$left" /SD IDOK
    ${EndIf}
SectionEnd
