; The uninstaller: the files its record lists, set aside and then removed, so that it ends
; with all of them gone or none; the key and the shortcuts with them where the key names
; this folder (a copy of the folder, a backup, uninstalls its own files only). A user's
; own files stay, and with them the folder, which the wizard then names, and which a
; list of them (${KEPT_LIST}) marks as this program's for the next install.
!insertmacro FOLDER_FREE_FUNCTIONS "un."
!insertmacro TRANSACTION_FUNCTIONS "un."

!define SYNCHRONIZE 0x00100000
!define CLEANUP_OPTION "/REMOVE-IMAGE-AFTER="

Function un.onInit
    Call un.RemoveImageAfter
    Call un.TakeSetupMutex
    Push $INSTDIR
    Call un.CanonicalFolder
    Pop $INSTDIR
FunctionEnd

; Run from the folder itself (_?=FOLDER), the uninstaller cannot remove its own image,
; which Windows lets it move: out to the temporary files, on the same drive, where it is
; removed at the next start. Where it may not (Wine), a copy of it started from the
; temporary files waits for this run to end, then removes the image and the folder, once
; empty (RemoveImageAfter).
Function un.MoveOwnImageOut
    Push $0
    ${If} $EXEPATH == "$INSTDIR\uninstall.exe"
        Delete "$TEMP\playstore-recovery-uninstall.exe"
        ClearErrors
        Rename $EXEPATH "$TEMP\playstore-recovery-uninstall.exe"
        ${If} ${Errors}
            System::Call 'kernel32::CopyFileW(w "$EXEPATH", w "$TEMP\playstore-recovery-uninstall.exe", i 0) i .r0'
            System::Call 'kernel32::GetCurrentProcessId() i .r0'
            Exec '"$TEMP\playstore-recovery-uninstall.exe" /S ${CLEANUP_OPTION}$0 _?=$INSTDIR'
        ${Else}
            Delete /REBOOTOK "$TEMP\playstore-recovery-uninstall.exe"
        ${EndIf}
    ${EndIf}
    Pop $0
FunctionEnd

; The copy that MoveOwnImageOut starts: waits for the uninstaller whose process id the
; option gives, removes its image and the folder, if empty, and ends; nothing else.
Function un.RemoveImageAfter
    Push $0
    Push $1
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "${CLEANUP_OPTION}" $1
    ${IfNot} ${Errors}
        System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r0'
        ${If} $0 P<> 0
            System::Call 'kernel32::WaitForSingleObject(p r0, i -1)' ; INFINITE
            System::Call 'kernel32::CloseHandle(p r0)'
        ${EndIf}
        Delete "$INSTDIR\uninstall.exe"
        RMDir "$INSTDIR"
        Delete /REBOOTOK $EXEPATH
        Quit
    ${EndIf}
    Pop $1
    Pop $0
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
    Call un.KeepLeft
    Call un.RemoveMadeFolders
    ${If} $left != ""
        MessageBox MB_OK|MB_ICONINFORMATION "${PROGRAM_NAME}을 제거했습니다.$\r$\n프로그램 폴더에 있던 다음 파일은 지우지 않고 남겨 두었습니다.$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\n$left" /SD IDOK
    ${EndIf}
SectionEnd
