# Sourced by the checks that start the program. wait_for_event_loop PID FILE
# waits (up to a minute) until process PID has closed FILE and sleeps in a
# call that waits for events: then its window is loaded and up. Fails when the
# process ends first or does not get there.
wait_for_event_loop() {
    local pid="$1" file="$2" call
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || return 1
        # poll, epoll_wait, ppoll, epoll_pwait, epoll_pwait2 on x86-64
        if read -r call _ <"/proc/$pid/syscall" 2>/dev/null; then
            case "$call" in
            7 | 232 | 271 | 281 | 441)
                ls -l "/proc/$pid/fd" 2>/dev/null | grep -q -F "$file" || return 0
                ;;
            esac
        fi
        sleep 0.1
    done
    return 1
}
