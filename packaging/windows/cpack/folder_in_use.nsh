; Nothing may be changed while the folder's files are in use: Windows would refuse to
; replace or remove them. Three kinds of process hold them: the program itself, which the
; user is asked to close; the ADB server, which the folder's adb.exe leaves running after
; the program's first command (with adb.exe and both of its libraries in use) and which
; kill-server ends, whichever server listens on the computer, also one of another
; program; and any other program that has a file open without sharing it (a viewer, an
; indexer, an antivirus scan), which the user is asked to close. Only this program's files
; are looked at (its record, or this package's list): a user's own file, open in a viewer,
; holds nothing up, and a package without the ADB files leaves a user's own adb.exe, and
; its server, alone. A silent run, or the user's [취소], ends with exit status 2 and
; nothing changed.
!define GENERIC_WRITE 0x40000000
!define ERROR_SHARING_VIOLATION 32
!define ERROR_ALREADY_EXISTS 183
!define CREATE_NO_WINDOW 0x08000000
!define TH32CS_SNAPPROCESS 2
!define PROCESSENTRY32W_SIZE 568
!define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
!define KILL_SERVER_LIMIT_MS 10000
!macro FOLDER_FREE_FUNCTIONS un
    !insertmacro FOR_INSTALLER_OR_UNINSTALLER "${un}"
    ; Pushes 1 when another process has the file at the path on the stack open in a way
    ; that keeps it from being replaced (a running program's image, a library loaded, a
    ; file opened without write sharing), 0 otherwise. A read-only file is not in use:
    ; File and Delete clear the attribute.
    Function ${un}FileLocked
        Exch $0
        Push $1
        Push $2
        System::Call 'kernel32::CreateFileW(w r0, i ${GENERIC_WRITE}, i ${FILE_SHARE_ALL}, p 0, i ${OPEN_EXISTING}, i 0, p 0) p .r1 ?e'
        Pop $2
        StrCpy $0 0
        ${If} $1 P= -1
            ${IfThen} $2 = ${ERROR_SHARING_VIOLATION} ${|} StrCpy $0 1 ${|}
        ${Else}
            System::Call 'kernel32::CloseHandle(p r1)'
        ${EndIf}
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; Pushes 1 when one of the ADB client's files of ours in the folder is locked, 0
    ; otherwise. Without them in the package, the installer leaves them where they are; its
    ; uninstaller removes those its record lists, an earlier package's, which their server
    ; holds as it holds the files of a package with them.
    Function ${un}AdbLocked
        Push $0
        StrCpy $0 0
!ifdef WITH_ADB_FILES
        !insertmacro FOR_EACH_ADB_FILE ADB_FILE_LOCKED
!else if "${un}" == "un."
        StrCpy $held_file ""
        Call un.OursList
        GetFunctionAddress $0 un.LockedAdbListed
        Push $0
        Call un.ForEachListed
        StrCpy $0 0
        ${IfThen} $held_file != "" ${|} StrCpy $0 1 ${|}
!endif
        Exch $0
    FunctionEnd

!if "${un}" == "un."
!ifndef WITH_ADB_FILES
    ; In AdbLocked: $held_file becomes the path of a locked ADB file that the record lists.
    Function un.LockedAdbListed
        Push $0
        !insertmacro FOR_EACH_ADB_FILE ADB_LISTED_LOCKED
        Pop $0
    FunctionEnd
!endif
!endif

    ; Pushes 1 when a process runs the folder's program, 0 otherwise: a program that runs,
    ; not a file that is merely held. The program is known by what its file is (SameFolder),
    ; also where it was started through another drive letter, a link or a short name.
    Function ${un}ProgramRunning
        Push $0
        Push $1
        Push $2
        Push $3
        Push $4
        Push $5
        Push $6
        StrCpy $2 0
        ; A program started by its short name runs under that name.
        System::Call 'kernel32::GetShortPathNameW(w "$INSTDIR\${PROGRAM_EXE}", w .r6, i ${NSIS_MAX_STRLEN}) i .r3'
        ${If} $3 <> 0
            Push $6
            Call ${un}ParentFolder
            Pop $3
            StrLen $3 "$3\"
            StrCpy $6 $6 "" $3
        ${Else}
            StrCpy $6 "${PROGRAM_EXE}"
        ${EndIf}
        System::Call 'kernel32::CreateToolhelp32Snapshot(i ${TH32CS_SNAPPROCESS}, i 0) p .r0'
        ${If} $0 P<> -1
            System::Alloc ${PROCESSENTRY32W_SIZE}
            Pop $1
            System::Call '*$1(i ${PROCESSENTRY32W_SIZE})'
            System::Call 'kernel32::Process32FirstW(p r0, p r1) i .r3'
            ${DoWhile} $3 <> 0
                ; dwSize, cntUsage, th32ProcessID, padding, th32DefaultHeapID, th32ModuleID,
                ; cntThreads, th32ParentProcessID, pcPriClassBase, dwFlags, szExeFile
                System::Call '*$1(i, i, i .r3, i, l, i, i, i, i, i, &w260 .r4)'
                ${If} $4 == "${PROGRAM_EXE}"
                ${OrIf} $4 == $6
                    System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_LIMITED_INFORMATION}, i 0, i r3) p .r5'
                    ${If} $5 P<> 0
                        System::Call 'kernel32::QueryFullProcessImageNameW(p r5, i 0, w .r4, *i ${NSIS_MAX_STRLEN}) i .r3'
                        System::Call 'kernel32::CloseHandle(p r5)'
                        ${If} $3 <> 0
                            Push $4
                            Push "$INSTDIR\${PROGRAM_EXE}"
                            Call ${un}SameFolder
                            Pop $3
                            ${If} $3 = 1
                                StrCpy $2 1
                                ${Break}
                            ${EndIf}
                        ${EndIf}
                    ${EndIf}
                ${EndIf}
                System::Call 'kernel32::Process32NextW(p r0, p r1) i .r3'
            ${Loop}
            System::Free $1
            System::Call 'kernel32::CloseHandle(p r0)'
        ${EndIf}
        StrCpy $0 $2
        Pop $6
        Pop $5
        Pop $4
        Pop $3
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; In HeldFile, for each file of ours: $held_file becomes its path when it is locked.
    ; The uninstaller run in the folder itself (_?=) holds its own image, which is no other
    ; program's.
    Function ${un}LockedListed
        Push $0
        ${If} $held_file == ""
            Call ${un}ListedFileThere
            Pop $0
            ${If} $0 = 1
                Push "$INSTDIR\$list_item"
                Call ${un}FileLocked
                Pop $0
                ${IfThen} $0 = 1 ${|} StrCpy $held_file "$INSTDIR\$list_item" ${|}
            ${EndIf}
        ${EndIf}
        Pop $0
    FunctionEnd

    ; Pushes the path of a file of ours in the folder that another program holds, or "". A
    ; lock must last: antivirus and backup tools hold a file for a moment, so the folder is
    ; looked at again for about two seconds.
    Function ${un}HeldFile
        Push $0
        Push $1
        Push $2
        StrCpy $held_file ""
        ${If} ${FileExists} "$INSTDIR\*.*"
            Call ${un}OursList
            Pop $2
            StrCpy $1 0
            ${Do}
                StrCpy $held_file ""
                Push $2
                GetFunctionAddress $0 ${un}LockedListed
                Push $0
                Call ${un}ForEachListed
                IntOp $1 $1 + 1
                ${If} $held_file == ""
                ${OrIf} $1 >= 10
                    ${Break}
                ${EndIf}
                Sleep 200
            ${Loop}
        ${EndIf}
        StrCpy $0 $held_file
        Pop $2
        Pop $1
        Exch $0
    FunctionEnd

    ; The folder's adb.exe kill-server, without a console window, for at most
    ; KILL_SERVER_LIMIT_MS: the client waits for the server's answer without a limit, and
    ; a wedged server, or another program's on its port, never answers. A client still
    ; waiting then is ended, so that it does not hold adb.exe itself.
    Function ${un}KillAdbServer
        Push $0
        Push $1
        Push $2
        Push $3
        Push $4
        DetailPrint "ADB 서버를 끝내는 중…"
        System::Alloc 104 ; STARTUPINFOW, zeroed
        Pop $1
        System::Call '*$1(i 104)'
        System::Alloc 24 ; PROCESS_INFORMATION
        Pop $2
        StrCpy $3 '"$INSTDIR\adb.exe" kill-server'
        System::Call 'kernel32::CreateProcessW(p 0, w r3, p 0, p 0, i 0, i ${CREATE_NO_WINDOW}, p 0, w "$INSTDIR", p r1, p r2) i .r0'
        ${If} $0 <> 0
            System::Call '*$2(p .r3, p .r4)'
            System::Call 'kernel32::CloseHandle(p r4)'
            System::Call 'kernel32::WaitForSingleObject(p r3, i ${KILL_SERVER_LIMIT_MS}) i .r0'
            ${If} $0 <> 0
                System::Call 'kernel32::TerminateProcess(p r3, i 1)'
                System::Call 'kernel32::WaitForSingleObject(p r3, i 5000)'
            ${EndIf}
            System::Call 'kernel32::CloseHandle(p r3)'
        ${EndIf}
        System::Free $1
        System::Free $2
        Pop $4
        Pop $3
        Pop $2
        Pop $1
        Pop $0
    FunctionEnd

    ; Asks, until nothing holds the folder's files or the user gives up ([취소], or any
    ; silent run), which ends the run with exit status 2 and nothing changed.
    Function ${un}MakeFolderFree
        Push $0
        Push $1
        ${Do}
            Call ${un}ProgramRunning
            Pop $0
            ${If} $0 = 1
                ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PROGRAM_NAME}이 실행 중입니다.$\r$\n$\r$\n$INSTDIR\${PROGRAM_EXE}$\r$\n$\r$\n프로그램을 닫은 뒤 [다시 시도]를 누르세요.$\r$\n[취소]를 누르면 아무것도 바꾸지 않고 끝냅니다." /SD IDCANCEL IDRETRY`
                    !insertmacro GIVE_UP
                ${EndIf}
                ${Continue}
            ${EndIf}
            Call ${un}AdbLocked
            Pop $0
            ${If} $0 = 1
                Call ${un}KillAdbServer
                ; The server closes its port first and lets go of its files a moment later.
                StrCpy $1 0
                ${Do}
                    Call ${un}AdbLocked
                    Pop $0
                    IntOp $1 $1 + 1
                    ${IfThen} $0 = 0 ${|} ${Break} ${|}
                    Sleep 100
                ${LoopUntil} $1 >= 150
                ${IfThen} $0 = 0 ${|} ${Continue} ${|}
                ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "ADB 서버를 끝내지 못했습니다.$\r$\n이 폴더의 ADB 파일(adb.exe와 DLL 두 개)을 그 서버가 쓰고 있습니다.$\r$\n$\r$\n$INSTDIR\adb.exe$\r$\n$\r$\n작업 관리자(Ctrl+Shift+Esc)의 [세부 정보]에서 adb.exe를 고르세요.$\r$\n[작업 끝내기]를 누른 뒤 [다시 시도]를 누르세요.$\r$\n[취소]를 누르면 아무것도 바꾸지 않고 끝냅니다.$\r$\n$\r$\n그래도 끝나지 않으면 컴퓨터를 다시 시작한 뒤 ${RUN_AGAIN}" /SD IDCANCEL IDRETRY`
                    !insertmacro GIVE_UP
                ${EndIf}
                ${Continue}
            ${EndIf}
            Call ${un}HeldFile
            Pop $0
            ${If} $0 != ""
                ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "다른 프로그램이 이 폴더의 파일을 사용 중입니다.$\r$\n$\r$\n$0$\r$\n$\r$\n그 파일을 연 프로그램(파일 뷰어, 백신 등)을 닫은 뒤 [다시 시도]를 누르세요.$\r$\n[취소]를 누르면 아무것도 바꾸지 않고 끝냅니다." /SD IDCANCEL IDRETRY`
                    !insertmacro GIVE_UP
                ${EndIf}
                ${Continue}
            ${EndIf}
            ${Break} ; free
        ${Loop}
        Pop $1
        Pop $0
    FunctionEnd

    ; One installer or uninstaller at a time: the mutex stays held until this one exits.
    Function ${un}TakeSetupMutex
        Push $0
        Push $1
        System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_MUTEX}") p .r0 ?e'
        Pop $1
        ${If} $1 = ${ERROR_ALREADY_EXISTS}
            MessageBox MB_OK|MB_ICONSTOP "${PROGRAM_NAME}의 설치 또는 제거가 이미 진행 중입니다.$\r$\n$\r$\n그 창을 닫은 뒤 ${RUN_AGAIN}" /SD IDOK
            !insertmacro GIVE_UP
        ${EndIf}
        Pop $1
        Pop $0
    FunctionEnd
!macroend
; In AdbLocked: $0 becomes 1 when the file is locked.
!macro ADB_FILE_LOCKED name
    ${If} $0 = 0
        Push "$INSTDIR\${name}"
        Call ${UN}FileLocked
        Pop $0
    ${EndIf}
!macroend
; In LockedAdbListed.
!macro ADB_LISTED_LOCKED name
    ${If} $list_item == ${name}
    ${AndIf} $held_file == ""
        Push "$INSTDIR\${name}"
        Call un.FileLocked
        Pop $0
        ${IfThen} $0 = 1 ${|} StrCpy $held_file "$INSTDIR\${name}" ${|}
    ${EndIf}
!macroend
; The user's [취소], or a silent run: exit status 2, nothing changed.
!macro GIVE_UP
    SetErrorLevel 2
    Quit
!macroend
